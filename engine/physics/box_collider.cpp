#include "engine/physics/box_collider.h"

namespace pulpline {

WorldShape BoxCollider::worldShape() const {
    const Placement w = WorldPlacement();
    return WorldShape::Box(w.center, w.rotation, Vector3::Scale(size, w.scale) * 0.5f);
}

}  // namespace pulpline
