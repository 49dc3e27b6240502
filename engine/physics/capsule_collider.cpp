/*
 * Scales a capsule's sizes into world space when the base class finds its cached shape stale.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

WorldShape CapsuleCollider::BuildWorldShape(const Placement& w) const {
    const Vector3 s = w.scale;
    const int axis = std::clamp(direction, 0, 2);
    const float along = std::fabs(s[axis]);
    // Axis 1 picks 2 and 0; fabs keeps mirrored scales positive.
    const float across = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
    return WorldShape::Capsule(w.center, w.rotation, radius * across, height * along, axis);
}

}  // namespace pulpline
