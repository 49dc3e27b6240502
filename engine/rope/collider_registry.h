// The one list of collider shapes the rope sees: one per runtime (Runtime::Service), kept in step
// with the PhysicsWorld's colliders. Each handle holds a collider's world shape (scale included),
// layer, trigger flag, instance id and owning collider; the handle's index is the collider index of
// a rope contact. A collider gets a handle when it is enabled; the handle becomes empty when the
// collider is deactivated or destroyed. An emptied index is not handed out again until the contact
// event of the step in which it was emptied has been raised, so a contact naming it is always
// detectable (IsAlive false, GetCollider empty). Later the index may be reused by a new collider.
// Shapes are read from the colliders once per fixed step, just before the rope step; a collider
// whose shape has not changed since is not read again. Tests and
// benchmarks may also fill a registry of their own with bare shapes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/object/ref.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/runtime.h"

namespace pulpline {

struct ColliderHandle {
    WorldShape shape;
    Bounds bounds;
    int layer = 0;
    std::uint32_t instanceId = 0;  // the owning collider's instance id; 0 for a bare shape
    bool isTrigger = false;        // reported in contacts, never pushes the rope
    bool alive = false;
    Ref<Collider> collider;          // the owner; empty for a bare shape and once the owner is destroyed
    std::uint64_t shapeVersion = 0;  // the owner's, when shape was read
};

class ColliderRegistry : public Service, private ColliderObserver {
  public:
    // Joins the live runtime's PhysicsWorld when there is one (as Runtime::Service makes it);
    // standalone otherwise.
    ColliderRegistry();
    ~ColliderRegistry() override;
    ColliderRegistry(const ColliderRegistry&) = delete;
    ColliderRegistry& operator=(const ColliderRegistry&) = delete;

    // The live runtime's registry.
    static ColliderRegistry& instance();

    // Bare shapes (tests, benchmarks, code without components); returns the collider index.
    int Add(const WorldShape& shape, int layer = 0, bool isTrigger = false, std::uint32_t instanceId = 0);
    // Moves or resizes a live handle's shape.
    void SetShape(int index, const WorldShape& shape);
    // Empties a handle. Ignored for an index that is not alive.
    void Remove(int index);

    // Brings every handle up to its collider: its shape when it has changed, its layer and trigger
    // flag. The solver calls it before each rope step.
    void Sync();
    // Called by the solver once its contact event has been raised: indices emptied before it become
    // free for reuse.
    void EndStep();

    int handleCount() const { return static_cast<int>(handles_.size()); }
    bool IsAlive(int index) const { return index >= 0 && index < handleCount() && handles_[index].alive; }
    // nullptr when index is out of range; an empty handle is returned with alive false.
    const ColliderHandle* handle(int index) const {
        return index >= 0 && index < handleCount() ? &handles_[index] : nullptr;
    }
    // The collider behind a live handle; empty for an empty handle, a bare shape or a destroyed owner.
    Ref<Collider> GetCollider(int index) const;
    // The handle index of an enabled collider, -1 if it has none.
    int IndexOf(const Collider& collider) const;
    int aliveCount() const { return aliveCount_; }
    // Handle indices in the order they were filled (an emptied one may linger until EndStep): the
    // solver meets shapes in this order, so which indices earlier levels left free changes nothing.
    std::span<const int> fillOrder() const { return fillOrder_; }
    // Changes whenever a handle is filled, emptied or its bounds change: the solver's grid over the
    // handles is rebuilt only then, so a level whose colliders stand still pays nothing for it.
    std::uint64_t boundsVersion() const { return boundsVersion_; }

  private:
    void OnColliderEnabled(Collider& collider) override;
    void OnColliderDisabled(Collider& collider) override;
    void OnPhysicsWorldDestroyed() override { world_ = nullptr; }
    void ReadCollider(ColliderHandle& h, const Collider& c);

    PhysicsWorld* world_ = nullptr;
    std::vector<ColliderHandle> handles_;
    std::vector<int> free_;      // reusable indices, lowest last
    std::vector<int> retiring_;  // emptied since the last EndStep
    std::vector<int> fillOrder_;
    int aliveCount_ = 0;
    std::uint64_t boundsVersion_ = 0;
};

}  // namespace pulpline
