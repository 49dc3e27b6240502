#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/object/transform.h"

namespace pulpline {

WorldShape SphereCollider::worldShape() const {
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return WorldShape::Sphere(WorldCenter(), radius * scale);
}

}  // namespace pulpline
