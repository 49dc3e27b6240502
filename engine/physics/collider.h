// Collider: the base of the sphere, box and capsule colliders. A collider takes part in physics while
// it is active and enabled: it registers with the runtime's PhysicsWorld on OnEnable and leaves it on
// OnDisable (deactivation and destruction included), which also ends its trigger overlaps and empties
// its handle in the rope's collider registry. Its shape follows its transform, scale included.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/physics/world_shape.h"
#include "engine/physics/world_slot.h"

namespace pulpline {

class ColliderRegistry;
class Rigidbody;

class Collider : public Component {
  public:
    bool isTrigger = false;  // overlaps are reported, nothing is pushed
    Vector3 center;          // local to the transform, before scale

    // The shape in world space, from the transform and the collider's own fields as they are now.
    // Worked out again only when one of them has changed since the last call: the physics world and
    // the rope read every collider's shape in every step, and most colliders stand still.
    const WorldShape& worldShape() const;
    // Moves on whenever worldShape() is worked out anew, so whenever the shape has changed.
    std::uint64_t shapeVersion() const {
        worldShape();
        return shape_.version;
    }
    Bounds bounds() const { return worldShape().bounds(); }
    // The nearest registered Rigidbody on this object or its parents.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // center in world space (as the transform's TransformPoint gives it), the world scale (as
    // lossyScale) and rotation, in one walk up the parents, level by level with each one's scale,
    // rotation and position rather than through 4x4 matrices.
    struct Placement {
        Vector3 center;
        Vector3 scale;
        Quaternion rotation;
    };
    // What a collider type builds its shape from besides center and the transform (its sizes), and
    // how it builds it.
    using ShapeInputs = std::array<float, 4>;
    virtual ShapeInputs shapeInputs() const = 0;
    virtual WorldShape BuildWorldShape(const Placement& w) const = 0;

    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

  private:
    friend class PhysicsWorld;
    friend class ColliderRegistry;
    Placement WorldPlacement() const;

    // The last shape worked out and what it was worked out from. A copy starts without one: it may
    // stand anywhere.
    struct ShapeCache {
        ShapeCache() = default;
        ShapeCache(const ShapeCache&) {}
        ShapeCache& operator=(const ShapeCache&) {
            valid = false;
            return *this;
        }
        WorldShape shape;
        ShapeInputs inputs{};
        Vector3 center;
        std::uint64_t poseVersion = 0;
        std::uint64_t version = 0;
        bool valid = false;
    };
    mutable ShapeCache shape_;
    // The world's bookkeeping; a copy starts unregistered and unattached.
    WorldSlot slot_;
    WorldSlot bodySlot_;  // the attached body's place in the world's body list
    // Its handle in the rope's collider registry, so that leaving it costs no search.
    WorldSlot ropeHandle_;
};

}  // namespace pulpline
