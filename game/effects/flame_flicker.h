// FlameFlicker: makes a flame shape lick and flutter: its local scale follows a few unrelated sines of
// game time (longer and shorter, wider and thinner) around the scale it was made with. The same on every
// run, drawing nothing from the game's random numbers, and still while the game is paused.
#pragma once

#include "engine/math/vector3.h"
#include "engine/object/component.h"

namespace pulpline {

class FlameFlicker : public Cloneable<FlameFlicker> {
  public:
    float lengthAmount = 0.14f;  // share of the length that comes and goes
    float widthAmount = 0.1f;
    float speed = 1.0f;  // 1: the flame's natural flutter
    float phase = 0.0f;  // seconds: keeps nested flames out of step

    void Awake() override;
    void LateUpdate() override;

  private:
    Vector3 rest_ = Vector3::one();
};

}  // namespace pulpline
