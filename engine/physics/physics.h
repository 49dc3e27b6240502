// Physics: the game's shortcuts to the live runtime's PhysicsWorld (layer collision matrix, gravity)
// and the module's public header: it brings in the rigid body, the colliders and layer masks.
#pragma once

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace pulpline {

class Physics {
  public:
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // Colliders overlapping a sphere, on layers in mask, triggers included; returns how many were added.
    static int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                             LayerMask mask = LayerMask::Everything());
};

}  // namespace pulpline
