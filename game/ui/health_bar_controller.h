// HealthBarController: a health bar — a slider whose fill is coloured from a gradient — with a level
// label. When the health runs out the bar hides itself half a second later (a new InitHealthBar in
// that half second keeps it). Keep this component off the bar's own object: hiding the bar must not
// switch the controller off.
#pragma once

#include "engine/math/gradient.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"

namespace pulpline {

class HealthBarController : public Cloneable<HealthBarController> {
  public:
    Ref<Slider> healthBar;
    Ref<Image> healthBarImg;
    Ref<TextLabel> levelTMP;
    Gradient healthBarColorGradient;

    void InitHealthBar(float _maxHealth, int level);
    void UpdateHealthUI(float currentHealth);
    void OnDisable() override;

    bool inited() const { return isInited; }
    bool barActive() const { return healthBarActive; }

  private:
    void DeactivateHealthBar();

    float maxHealth = 0.0f;
    bool isInited = false;
    bool healthBarActive = false;
};

}  // namespace pulpline
