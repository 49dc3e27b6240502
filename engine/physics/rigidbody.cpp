/*
 * Queues forces, impulses and move targets on the body for the physics step to consume, and ties
 * its place in PhysicsWorld to being enabled, with the slot telling whether there is anything to
 * undo.
 */
#include "engine/physics/rigidbody.h"

#include "engine/object/transform.h"
#include "engine/physics/physics_world.h"

namespace pulpline {

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    // A mass of zero or less gives a factor of 0, so Force and Impulse add nothing; with mass 2, a
    // force of 10 adds 5.
    const float invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            pendingAcceleration_ += force * invMass;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            pendingVelocity_ += force * invMass;
            break;
        case ForceMode::VelocityChange:
            pendingVelocity_ += force;
            break;
    }
}

void Rigidbody::MovePosition(Vector3 p) {
    // A second call before the step replaces the first target.
    moveTarget_ = p;
    hasMoveTarget_ = true;
}

Vector3 Rigidbody::position() const { return transform()->position(); }

void Rigidbody::OnEnable() {
    if (Runtime* rt = Runtime::Current()) rt->Service<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    if (!slot_.registered()) return;
    if (Runtime* rt = Runtime::Current())
        if (PhysicsWorld* world = rt->FindService<PhysicsWorld>()) world->Unregister(*this);
}

Rigidbody::~Rigidbody() {
    if (!slot_.registered()) return;
    if (Runtime* rt = Runtime::Current())
        if (PhysicsWorld* world = rt->FindService<PhysicsWorld>()) world->Unregister(*this);
}

}  // namespace pulpline
