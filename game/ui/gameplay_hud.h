// GameplayHud: what the gameplay panel keeps on screen while a level is played: the rope left (a
// filled gauge), the fruits left (a count), and, once the level has run into a dead end, the
// "Out of rope" banner with its Retry button. It reads the level each frame and writes a label only
// when its number changes.
#pragma once

#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace pulpline {

class LevelsManager;

class GameplayHud : public Cloneable<GameplayHud> {
  public:
    Ref<Image> ropeGauge;       // a horizontally filled image: the share of the rope not yet paid out
    Ref<TextLabel> fruitCount;  // the fruits still to burst
    Ref<GameObject> stuckBanner;
    Color gaugeColor = Color::white();
    Color gaugeLowColor{1.0f, 0.3f, 0.25f, 1.0f};  // the last quarter of the rope
    float lowShare = 0.25f;

    void Start() override;
    void Update() override;

  private:
    Ref<LevelsManager> levels_;
    int shownFruits_ = -1;
};

}  // namespace pulpline
