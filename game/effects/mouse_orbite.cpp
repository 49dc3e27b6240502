/*
 * Matches the target's height first, then places the object at a fixed horizontal distance on its
 * current side, facing the target.
 */
#include "game/effects/mouse_orbite.h"

namespace pulpline {

void MouseOrbite::Start() { cylinder = transform(); }

void MouseOrbite::LateUpdate() {
    const Transform* t = target.get();
    if (!t) return;
    Transform* self = transform();
    const Vector3 targetPos = t->position();
    Vector3 p = self->position();
    p.y = targetPos.y;
    self->SetPosition(p);

    const Transform* from = cylinder ? cylinder.get() : self;
    Vector3 d = targetPos - from->position();
    d.y = 0.0f;
    const float length = d.magnitude();
    if (length <= 0.00001f) return;
    const Vector3 dir = d / length;
    // With the target at x 10, the object at x 4 and a distance of 50, the object lands at x -40.
    self->SetPosition(targetPos - dir * cameraDistance);
    self->SetRotation(Quaternion::LookRotation(dir, Vector3::up()));
}

}  // namespace pulpline
