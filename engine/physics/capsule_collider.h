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

  protected:
    ShapeInputs shapeInputs() const override { return {radius, height, static_cast<float>(direction), 0.0f}; }
    WorldShape BuildWorldShape(const Placement& w) const override;
};

}  // namespace pulpline
