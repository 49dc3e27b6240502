/*
 * Builds the world box from half extents: edge 2 at scale 3 gives 3.
 */
#include "engine/physics/box_collider.h"

namespace pulpline {

WorldShape BoxCollider::BuildWorldShape(const Placement& w) const {
    return WorldShape::Box(w.center, w.rotation, Vector3::Scale(size, w.scale) * 0.5f);
}

}  // namespace pulpline
