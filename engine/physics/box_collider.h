// BoxCollider: a box round `center`, turned and scaled with its transform.
#pragma once

#include "engine/physics/collider.h"

namespace pulpline {

class BoxCollider : public Cloneable<BoxCollider, Collider> {
  public:
    Vector3 size{1, 1, 1};  // full edge lengths before scale

  protected:
    ShapeInputs shapeInputs() const override { return {size.x, size.y, size.z, 0.0f}; }
    WorldShape BuildWorldShape(const Placement& w) const override;
};

}  // namespace pulpline
