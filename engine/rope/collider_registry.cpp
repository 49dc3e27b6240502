/*
 * Slots in handles_ move through a cycle: Add fills one, Remove marks it dead and parks its index
 * in retiring_, and EndStep passes parked indices to free_, where Add finds them. Enable and
 * disable notifications from the physics world drive this for components, and Sync refreshes owned
 * slots in between. Filling, emptying or a change of bounds raises boundsVersion_.
 */
#include "engine/rope/collider_registry.h"

#include <algorithm>
#include <functional>

#include "engine/object/game_object.h"
#include "engine/physics/collider.h"

namespace pulpline {

ColliderRegistry::ColliderRegistry() {
    if (Runtime* rt = Runtime::Current()) {
        world_ = &rt->Service<PhysicsWorld>();
        world_->AddObserver(*this);
    }
}

ColliderRegistry::~ColliderRegistry() {
    // world_ is null for a standalone registry and once the world has been destroyed first.
    if (world_) world_->RemoveObserver(*this);
}

ColliderRegistry& ColliderRegistry::instance() { return Runtime::Current()->Service<ColliderRegistry>(); }

void ColliderRegistry::OnColliderEnabled(Collider& collider) {
    // Layer 0 only stands in until ReadCollider, two lines down, sets the collider's own.
    const int index = Add(collider.worldShape(), 0, collider.isTrigger, collider.GetInstanceID());
    handles_[index].collider = Ref<Collider>(&collider);
    collider.ropeHandle_.index = index;
    ReadCollider(handles_[index], collider);
}

void ColliderRegistry::OnColliderDisabled(Collider& collider) {
    // The lookup must come before the cached index is reset; a result of -1 is ignored by Remove.
    Remove(IndexOf(collider));
    collider.ropeHandle_.index = -1;
}

int ColliderRegistry::IndexOf(const Collider& collider) const {
    const int known = collider.ropeHandle_.index;
    if (IsAlive(known) && handles_[known].collider == &collider) return known;
    // Another registry on the same world keeps its own index there.
    for (int i = 0; i < handleCount(); ++i)
        if (handles_[i].alive && handles_[i].collider == &collider) return i;
    return -1;
}

Ref<Collider> ColliderRegistry::GetCollider(int index) const {
    return IsAlive(index) ? handles_[index].collider : Ref<Collider>();
}

namespace {

bool SameBounds(const Bounds& a, const Bounds& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

}  // namespace

void ColliderRegistry::ReadCollider(ColliderHandle& h, const Collider& c) {
    const std::uint64_t version = c.shapeVersion();
    if (version != h.shapeVersion) {
        h.shape = c.worldShape();
        h.shapeVersion = version;
        const Bounds bounds = h.shape.bounds();
        // A new shape with an identical box leaves the version alone, so the solver's grid is
        // kept.
        if (!SameBounds(bounds, h.bounds)) ++boundsVersion_;
        h.bounds = bounds;
    }
    // Read outside the version check, so a changed layer or trigger flag is seen even when the
    // shape stands still.
    h.layer = c.gameObject() ? c.gameObject()->layer() : 0;
    h.isTrigger = c.isTrigger;
}

void ColliderRegistry::Sync() {
    for (int i = 0; i < handleCount(); ++i) {
        ColliderHandle& h = handles_[i];
        if (!h.alive || !h.collider.control()) continue;  // bare shapes are moved by their owner
        if (const Collider* c = h.collider.get())
            ReadCollider(h, *c);
        else
            Remove(i);  // destroyed without leaving the world: should not happen, but never collide with it
    }
}

int ColliderRegistry::Add(const WorldShape& shape, int layer, bool isTrigger, std::uint32_t instanceId) {
    int index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = handleCount();
        handles_.emplace_back();
    }
    ColliderHandle& h = handles_[index];
    // Clears what the former occupant left, such as the shapeVersion that ReadCollider compares
    // against.
    h = ColliderHandle{};
    h.shape = shape;
    h.bounds = shape.bounds();
    h.layer = layer;
    h.isTrigger = isTrigger;
    h.instanceId = instanceId;
    h.alive = true;
    fillOrder_.push_back(index);
    ++aliveCount_;
    ++boundsVersion_;
    return index;
}

void ColliderRegistry::SetShape(int index, const WorldShape& shape) {
    if (!IsAlive(index)) return;
    handles_[index].shape = shape;
    handles_[index].bounds = shape.bounds();
    ++boundsVersion_;
}

void ColliderRegistry::Remove(int index) {
    // Also stops a second removal: an index parked twice would reach free_ twice and be handed to
    // two shapes.
    if (!IsAlive(index)) return;
    handles_[index].alive = false;
    --aliveCount_;
    ++boundsVersion_;
    retiring_.push_back(index);
}

void ColliderRegistry::EndStep() {
    if (retiring_.empty()) return;
    for (int index : retiring_) handles_[index].collider = Ref<Collider>();
    // With free_ holding 5, 2 and index 3 retiring, the sort below leaves 5, 3, 2, and Add takes 2
    // from the back.
    free_.insert(free_.end(), retiring_.begin(), retiring_.end());
    retiring_.clear();
    // Freed indices leave the fill order now, before one can be filled again.
    std::erase_if(fillOrder_, [this](int index) { return !handles_[index].alive; });
    // Lowest index handed out first: reuse does not depend on the order of removals.
    std::sort(free_.begin(), free_.end(), std::greater<int>());
}

}  // namespace pulpline
