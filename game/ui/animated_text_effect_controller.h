// AnimatedTextEffectController: a pooled floating text in the world. Handed a text by the effects pool
// (InitText), it either rises 8 units while fading and shrinking away, or — given a target — flies to
// the target and shrinks into it; at the end it switches its own object off, back to the pool.
// The first activation (the pool filling itself) never animates; a text handed over while the effect
// is inactive plays at its next activation.
#pragma once

#include <string>

#include "engine/object/ref.h"
#include "engine/object/transform.h"
#include "engine/tasks/task.h"
#include "engine/ui/text_label.h"

namespace pulpline {

class AnimatedTextEffectController : public Cloneable<AnimatedTextEffectController> {
  public:
    float animSpeed = 1.0f;     // fraction of the rise per second; world units per second when flying
    bool autoActivate = false;  // animate at every activation after the first

    void OnEnable() override;
    // Shows `textValue` and starts the animation (flying to `_targetToMove` when given).
    void InitText(const std::string& textValue, Transform* _targetToMove);

    WorldText* label() const { return tmp.get(); }
    bool isAnimating() const;

  private:
    void Restart();
    Task Animation();

    Ref<WorldText> tmp;
    TaskHandle animCor;
    bool firstActivation = true;
    bool playOnActivation = false;
    Ref<Transform> targetToMove;
};

}  // namespace pulpline
