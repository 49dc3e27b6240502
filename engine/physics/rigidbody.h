// Rigidbody: makes its object move by physics. A dynamic body is moved by its velocity, gravity and
// forces each fixed step, kept out of non-trigger colliders that are not its own and stopped by the
// floor, where it bounces a little and comes to rest. A kinematic body moves only where it is told
// (MovePosition) and is never pushed. Bodies do not rotate. Colliders on this object and its children
// belong to it.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/physics/world_slot.h"

namespace pulpline {

enum class ForceMode {
    Force,           // mass-scaled, over the step (newtons)
    Acceleration,    // over the step, mass ignored
    Impulse,         // mass-scaled, at once
    VelocityChange,  // at once, mass ignored
};

// Counts Rigidbody constructions and destructions (copies included), so the physics world notices a
// body appearing or going on a collider's parents even when it never registers (disabled).
class BodyCensus {
  public:
    BodyCensus() { ++count_; }
    BodyCensus(const BodyCensus&) { ++count_; }
    BodyCensus& operator=(const BodyCensus&) { return *this; }
    ~BodyCensus() { ++count_; }
    static std::uint32_t count() { return count_; }

  private:
    static inline std::uint32_t count_ = 0;
};

class Rigidbody : public Cloneable<Rigidbody> {
  public:
    Vector3 velocity;   // units/s
    float mass = 1.0f;  // kg
    float drag = 0.0f;  // share of velocity lost per second
    bool useGravity = true;
    bool isKinematic = false;
    float bounciness = 0.3f;       // share of the normal speed kept by a bounce
    float friction = 0.6f;         // floor friction coefficient
    float bounceThreshold = 1.0f;  // units/s; slower impacts do not bounce

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Moves the body to p in the next fixed step, through collision resolution for a dynamic body.
    void MovePosition(Vector3 p);
    Vector3 position() const;
    // Whether the floor held the body up in the last step.
    bool grounded() const { return grounded_; }

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

  private:
    friend class PhysicsWorld;
    Vector3 pendingAcceleration_;  // from forces, applied over the next step
    Vector3 pendingVelocity_;      // from impulses, applied at the start of the next step
    Vector3 moveTarget_;
    bool hasMoveTarget_ = false;
    bool grounded_ = false;
    WorldSlot slot_;
    BodyCensus census_;
};

}  // namespace pulpline
