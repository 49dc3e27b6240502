// RopeSolver: steps every rope once per fixed step against the collider registry, then raises its
// contact event once with all the contacts of that step. One per runtime (Runtime::Service): it runs
// after the rigid-body step (fixedOrder 200), so pins read where bodies have just moved. The grid over
// the registry's colliders is built once per step and shared by the ropes; buffers are kept between
// steps, so a warmed-up step allocates nothing. Tests and benchmarks may make one over a registry
// of their own and call Step themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/object/ref.h"
#include "engine/physics/broadphase_grid.h"
#include "engine/rope/collider_registry.h"
#include "engine/rope/rope_contact.h"
#include "engine/rope/rope_simulation.h"
#include "engine/scene/runtime.h"

namespace pulpline {

// Moves a rope's pins just before each of its steps (the Rope component does, from its transforms).
class RopePinDriver {
  public:
    virtual void BeforeRopeStep(RopeSimulation& rope, float dt) = 0;

  protected:
    ~RopePinDriver() = default;
};

class RopeSolver : public Service {
  public:
    // Called once per step, after every rope has moved, with the step's contacts.
    using ContactHandler =
        std::function<void(const RopeSolver& sender, std::span<const RopeContact> contacts)>;

    // Over the live runtime's registry (as Runtime::Service makes it).
    RopeSolver();
    explicit RopeSolver(ColliderRegistry& registry);
    RopeSolver(const RopeSolver&) = delete;
    RopeSolver& operator=(const RopeSolver&) = delete;

    // The live runtime's solver.
    static RopeSolver& instance();

    // Ropes are stepped in the order they were added; a rope's index in contacts is its place here.
    void Add(RopeSimulation& rope, RopePinDriver* driver = nullptr);
    void Remove(RopeSimulation& rope);

    // Returns an id for Unsubscribe. With an owner, the handler is dropped once the owner is
    // destroyed, so a component may subscribe with itself and never unsubscribe. Safe to call from
    // inside a handler: the change applies from the next event.
    int Subscribe(ContactHandler handler);
    int Subscribe(const Object& owner, ContactHandler handler);
    void Unsubscribe(int id);

    // The runtime's fixed step: reads the colliders' shapes, then Step.
    void FixedStep(float dt) override;
    int fixedOrder() const override { return 200; }
    bool hasFixedStep() const override { return true; }

    // One step of dt seconds (usually 0.02): pins are driven, ropes step, the contact event is raised
    // and the registry's emptied handles are released. A step of 0 does nothing; a negative or
    // non-finite one is ignored with a warning the first time (nor is the event raised).
    void Step(float dt);

    std::span<const RopeContact> contacts() const { return contacts_; }
    int ropeCount() const { return static_cast<int>(ropes_.size()); }
    RopeSimulation& rope(int index) { return *ropes_[index].rope; }
    const RopeSimulation& rope(int index) const { return *ropes_[index].rope; }
    int IndexOf(const RopeSimulation& rope) const;
    // World positions of a rope's particles, by the particle index of a contact.
    std::span<const Vector3> positions(int rope) const { return ropes_[rope].rope->positions(); }
    ColliderRegistry& registry() { return registry_; }
    const ColliderRegistry& registry() const { return registry_; }

    // Width of the broadphase cells, world units; about a fruit's size.
    float gridCellSize = 0.5f;

  private:
    void RaiseContactEvent();

    struct Entry {
        RopeSimulation* rope;
        RopePinDriver* driver;
    };
    struct Subscriber {
        int id;
        ContactHandler handler;
        Ref<Object> owner;
        bool owned;
        bool removed;
    };

    ColliderRegistry& registry_;
    std::vector<Entry> ropes_;
    BroadphaseGrid grid_;
    std::uint64_t gridVersion_ = ~std::uint64_t{0};  // the registry's boundsVersion the grid was built at
    float gridBuiltCellSize_ = 0.0f;
    std::vector<RopeContact> contacts_;
    std::vector<Subscriber> subscribers_, pending_;
    int nextId_ = 1;
    bool raising_ = false;
    bool stepping_ = false;  // walking the ropes: the list must not change
    bool warnedStep_ = false;
};

}  // namespace pulpline
