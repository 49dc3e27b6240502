#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"

namespace pulpline {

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
