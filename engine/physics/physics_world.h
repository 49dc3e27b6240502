// PhysicsWorld: the runtime's rigid-body step, a service run in every fixed step after FixedUpdate
// (fixedOrder 100, before the rope solver). In one step: dynamic bodies integrate and are pushed out
// of non-trigger colliders and the floor; kinematic bodies take their MovePosition; then trigger
// overlaps are found (a pair needs a trigger and a body on at least one side, and layers that
// collide), and the enter and exit calls are delivered after the step, to every component of both
// objects. A collider that stops taking part (deactivated, destroyed) ends its overlaps at once, with
// the exit calls delivered then, while it still exists. Every side hears an overlap as one enter and
// then one exit: an overlap ended by a handler before one side heard its enter is not reported to
// that side at all. Pairs are found through a grid.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/object/ref.h"
#include "engine/physics/broadphase_grid.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// Told whenever a collider starts or stops taking part (the rope's collider registry listens).
class ColliderObserver {
  public:
    virtual void OnColliderEnabled(Collider& collider) = 0;
    virtual void OnColliderDisabled(Collider& collider) = 0;
    // The world is going away before the observer.
    virtual void OnPhysicsWorldDestroyed() = 0;

  protected:
    ~ColliderObserver() = default;
};

class PhysicsWorld : public Service {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;
    int fixedOrder() const override { return 100; }
    bool hasFixedStep() const override { return true; }

    // Layers: every pair collides unless ignored.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    bool LayersCollide(int layer1, int layer2) const;

    Vector3 gravity{0.0f, -9.81f, 0.0f};  // units/s^2
    bool floorEnabled = true;             // the floor plane y = floorHeight stops dynamic bodies
    float floorHeight = 0.0f;
    float gridCellSize = 1.0f;  // world units

    // Registration, called by the components themselves.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void AddObserver(ColliderObserver& observer);  // told about every collider already registered
    void RemoveObserver(ColliderObserver& observer);

    // Colliders taking part, in registration order.
    std::span<Collider* const> colliders() const { return colliders_; }
    std::span<Rigidbody* const> bodies() const { return bodies_; }
    Rigidbody* bodyAt(int index) const;
    // Whether two colliders overlap right now (triggers, tests).
    static bool Overlapping(const Collider& a, const Collider& b);

  private:
    struct Pair {
        std::uint64_t key;  // the two instance ids, lower first
        Ref<Collider> a, b;
        // Which sides have heard the enter and not yet the exit: an exit goes only to a side that
        // entered, so a handler ending the overlap before the other side's enter leaves both balanced.
        bool inA = false, inB = false;
        // The body objects that heard each side's enter (a body's object hears about its children's
        // colliders): the exit goes to them even if the collider has left its body since.
        Ref<GameObject> bodyA, bodyB;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct TriggerEvent {
        std::uint64_t key;  // of the pair in pairs_ (enter) or in ended_ (exit)
        bool enter;
    };

    void Attach(Collider& collider, int slot);
    // All colliders look for their body again when forced; otherwise only those whose parents
    // changed, or all once a Rigidbody has been made or destroyed anywhere.
    void RefreshAttachments(bool force);
    void RefreshShapes();
    void RefreshBodyShapes();
    void MoveBodies(float dt);
    void ResolveBody(Rigidbody& body, int bodyIndex, float dt);
    void FindTriggerPairs();
    void DeliverEvents();
    // Sends the exit of the ended pair with this key to each side still waiting for it.
    void DeliverExits(std::uint64_t key);
    Pair* FindCurrent(std::uint64_t key);
    Pair* FindEnded(std::uint64_t key);
    // Calls every component of self's object, then of bodyObject when that is another object.
    static void Notify(Collider& self, Collider& other, bool enter, GameObject* bodyObject);
    static GameObject* BodyObjectOf(const Collider& collider);

    std::uint32_t ignore_[32] = {};  // bit j of ignore_[i]: layers i and j do not collide
    std::vector<Collider*> colliders_;
    // By collider slot: the parents its body was looked up under. GetComponentInParent costs a
    // dynamic_cast per component, too much for every collider in every step.
    static constexpr int kParentChain = 6;
    struct AttachKey {
        const Transform* parents[kParentChain];
        int depth;                  // -1: deeper than kParentChain, looked up every step
        std::uint64_t poseVersion;  // the transform's when the parents were last looked at
    };
    std::vector<AttachKey> attachKeys_;
    std::uint32_t bodyCensus_ = 0;
    std::vector<WorldShape> shapes_;  // by collider slot, refreshed in the step
    std::vector<Rigidbody*> bodies_;
    std::vector<ColliderObserver*> observers_;
    BroadphaseGrid grid_;
    std::vector<int> hits_;
    std::vector<Collider*> subtreeColliders_;  // scratch of Register(Rigidbody&)
    struct OwnShape {
        WorldShape shape;
        int slot;
    };
    std::vector<OwnShape> ownShapes_;
    static constexpr size_t kReservedPairs = 512;
    std::vector<Pair> pairs_, newPairs_;
    // Pairs that stopped overlapping (in this step, or since by a collider leaving), kept until the
    // next step so that a side still waiting for its exit can be found.
    std::vector<Pair> ended_;
    std::vector<TriggerEvent> events_;
};

}  // namespace pulpline
