// CapsuleCollider: a capsule round `center` along one local axis. height counts both caps; a capsule
// shorter than its diameter is a sphere. The radius scales with the larger of the two other axes.
#pragma once

#include "engine/physics/collider.h"

namespace pulpline {

class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = x, 1 = y, 2 = z

    WorldShape worldShape() const override;
};

}  // namespace pulpline
