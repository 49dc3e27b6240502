/*
 * Static shortcuts that look up the current runtime's PhysicsWorld on each call, so a runtime must
 * exist.
 */
#include "engine/physics/physics.h"

#include "engine/physics/shape_queries.h"

namespace pulpline {

namespace {
PhysicsWorld& World() { return Runtime::Current()->Service<PhysicsWorld>(); }
}  // namespace

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    World().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return World().GetIgnoreLayerCollision(layer1, layer2);
}

Vector3 Physics::gravity() { return World().gravity; }

void Physics::SetGravity(Vector3 g) { World().gravity = g; }

int Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, LayerMask mask) {
    const WorldShape probe = WorldShape::Sphere(center, radius);
    int added = 0;
    // Tests every registered collider, not the grid: the grid holds poses from the last step with
    // bodies, while worldShape() follows moves made since.
    for (Collider* c : World().colliders()) {
        if (!mask.Contains(c->gameObject()->layer())) continue;
        Vector3 n;
        float depth;
        if (!ShapesPenetrate(c->worldShape(), probe, n, depth)) continue;
        // Earlier entries in out stay; added counts only this call's.
        out.push_back(c);
        ++added;
    }
    return added;
}

}  // namespace pulpline
