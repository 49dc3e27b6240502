// Collider: the base of the sphere, box and capsule colliders. A collider takes part in physics while
// it is active and enabled: it registers with the runtime's PhysicsWorld on OnEnable and leaves it on
// OnDisable (deactivation and destruction included), which also ends its trigger overlaps and empties
// its handle in the rope's collider registry. Its shape follows its transform, scale included.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/physics/world_shape.h"
#include "engine/physics/world_slot.h"

namespace pulpline {

class Rigidbody;

class Collider : public Component {
  public:
    bool isTrigger = false;  // overlaps are reported, nothing is pushed
    Vector3 center;          // local to the transform, before scale

    // The shape in world space, from the transform as it is now.
    virtual WorldShape worldShape() const = 0;
    Bounds bounds() const { return worldShape().bounds(); }
    // The nearest registered Rigidbody on this object or its parents.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // center in world space (as the transform's TransformPoint gives it), the world scale (as
    // lossyScale) and rotation, in one walk up the parents, level by level with each one's scale,
    // rotation and position rather than through 4x4 matrices: the registry reads every collider's
    // shape in every step.
    struct Placement {
        Vector3 center;
        Vector3 scale;
        Quaternion rotation;
    };
    Placement WorldPlacement() const;

    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

  private:
    friend class PhysicsWorld;
    // The world's bookkeeping; a copy starts unregistered and unattached.
    WorldSlot slot_;
    WorldSlot bodySlot_;  // the attached body's place in the world's body list
};

}  // namespace pulpline
