/*
 * Places the collider as a world sphere; absolute scales let a mirrored axis count by its size
 * alone.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

WorldShape SphereCollider::BuildWorldShape(const Placement& w) const {
    const Vector3 s = w.scale;
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return WorldShape::Sphere(w.center, radius * scale);
}

}  // namespace pulpline
