#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/object/transform.h"

namespace pulpline {

WorldShape CapsuleCollider::worldShape() const {
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    const int axis = std::clamp(direction, 0, 2);
    const float along = std::fabs(s[axis]);
    const float across = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
    return WorldShape::Capsule(WorldCenter(), t->rotation(), radius * across, height * along, axis);
}

}  // namespace pulpline
