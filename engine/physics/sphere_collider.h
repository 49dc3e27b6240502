// SphereCollider: a sphere round `center`. Its radius scales with the largest axis of the
// transform's world scale.
#pragma once

#include "engine/physics/collider.h"

namespace pulpline {

class SphereCollider : public Cloneable<SphereCollider, Collider> {
  public:
    float radius = 0.5f;  // world units before scale

  protected:
    ShapeInputs shapeInputs() const override { return {radius, 0.0f, 0.0f, 0.0f}; }
    WorldShape BuildWorldShape(const Placement& w) const override;
};

}  // namespace pulpline
