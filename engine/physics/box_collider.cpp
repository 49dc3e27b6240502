#include "engine/physics/box_collider.h"

#include "engine/object/transform.h"

namespace pulpline {

WorldShape BoxCollider::worldShape() const {
    const Transform* t = transform();
    return WorldShape::Box(WorldCenter(), t->rotation(), Vector3::Scale(size, t->lossyScale()) * 0.5f);
}

}  // namespace pulpline
