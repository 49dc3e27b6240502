#include "engine/physics/collider.h"

#include "engine/object/transform.h"
#include "engine/physics/physics_world.h"

namespace pulpline {

Vector3 Collider::WorldCenter() const {
    Vector3 p = center;
    for (const Transform* t = transform(); t; t = t->parent()) {
        p = Vector3::Scale(t->localScale(), p);
        // Most objects are not turned; the rotation would leave p as it is, at some cost.
        const Quaternion q = t->localRotation();
        if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) p = q * p;
        p += t->localPosition();
    }
    return p;
}

void Collider::OnEnable() {
    if (Runtime* rt = Runtime::Current()) rt->Service<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (!slot_.registered()) return;
    if (Runtime* rt = Runtime::Current())
        if (PhysicsWorld* world = rt->FindService<PhysicsWorld>()) world->Unregister(*this);
}

Collider::~Collider() {
    // Normally OnDisable has already left the world; this covers a runtime torn down around us.
    if (!slot_.registered()) return;
    if (Runtime* rt = Runtime::Current())
        if (PhysicsWorld* world = rt->FindService<PhysicsWorld>()) world->Unregister(*this);
}

}  // namespace pulpline
