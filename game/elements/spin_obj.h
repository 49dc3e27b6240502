// SpinObj: turns its transform continuously about its own axes (obstacle blades, the player's rope
// gear). The turn per second is direction x spinSpeed degrees; clearing doSpin stops it where it stands.
#pragma once

#include "engine/math/vector3.h"
#include "engine/object/component.h"

namespace pulpline {

class SpinObj : public Cloneable<SpinObj> {
  public:
    Vector3 direction{0, 1, 0};  // spin axis and weight per axis
    float spinSpeed = 90.0f;     // degrees per second per unit of direction
    bool doSpin = true;

    void Update() override;
};

}  // namespace pulpline
