#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_queries.h"

namespace pulpline {

namespace {

// Push-out passes per body and step: enough for a corner between two colliders.
constexpr int kResolvePasses = 4;

WorldShape Translated(WorldShape s, Vector3 d) {
    s.center += d;
    s.segmentA += d;
    s.segmentB += d;
    return s;
}

std::uint64_t PairKey(const Collider& a, const Collider& b) {
    const std::uint64_t ia = a.GetInstanceID(), ib = b.GetInstanceID();
    return ia < ib ? (ia << 32 | ib) : (ib << 32 | ia);
}

}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    if (!bodySlot_.registered()) return nullptr;
    Runtime* rt = Runtime::Current();
    PhysicsWorld* world = rt ? rt->FindService<PhysicsWorld>() : nullptr;
    return world ? world->bodyAt(bodySlot_.index) : nullptr;
}

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    for (ColliderObserver* o : observers_) o->OnPhysicsWorldDestroyed();
    for (Collider* c : colliders_) c->slot_.index = -1, c->bodySlot_.index = -1;
    for (Rigidbody* b : bodies_) b->slot_.index = -1;
}

// ---- layers ------------------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (ignore) {
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignore_[a] >> b) & 1u;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return !GetIgnoreLayerCollision(a, b); }

// ---- registration ------------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    if (c.slot_.registered()) return;
    c.slot_.index = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    Attach(c);
    for (ColliderObserver* o : observers_) o->OnColliderEnabled(c);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (!c.slot_.registered()) return;
    colliders_.erase(colliders_.begin() + c.slot_.index);
    for (size_t i = c.slot_.index; i < colliders_.size(); ++i)
        colliders_[i]->slot_.index = static_cast<int>(i);
    c.slot_.index = -1;

    // Its overlaps end now, while it still exists to be named in the exit calls. The pairs leave the
    // list before any call, so a handler that disables more colliders finds a consistent list.
    std::vector<Pair> ended;
    for (Pair& p : pairs_)
        if (p.a == &c || p.b == &c) ended.push_back(p);
    std::erase_if(pairs_, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    for (Pair& p : ended) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        Ref<Collider> keepB(b);
        Notify(*a, *b, false);
        if (p.a && keepB) Notify(*b, *a, false);
    }
    c.bodySlot_.index = -1;
    for (ColliderObserver* o : observers_) o->OnColliderDisabled(c);
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.slot_.registered()) return;
    b.slot_.index = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    RefreshAttachments();
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (!b.slot_.registered()) return;
    bodies_.erase(bodies_.begin() + b.slot_.index);
    for (size_t i = b.slot_.index; i < bodies_.size(); ++i) bodies_[i]->slot_.index = static_cast<int>(i);
    b.slot_.index = -1;
    RefreshAttachments();
}

void PhysicsWorld::AddObserver(ColliderObserver& observer) {
    if (std::find(observers_.begin(), observers_.end(), &observer) != observers_.end()) return;
    observers_.push_back(&observer);
    for (Collider* c : colliders_) observer.OnColliderEnabled(*c);
}

void PhysicsWorld::RemoveObserver(ColliderObserver& observer) { std::erase(observers_, &observer); }

Rigidbody* PhysicsWorld::bodyAt(int index) const {
    return index >= 0 && index < static_cast<int>(bodies_.size()) ? bodies_[index] : nullptr;
}

void PhysicsWorld::Attach(Collider& c) {
    Rigidbody* body = c.GetComponentInParent<Rigidbody>();
    // A body that is not registered (disabled, inactive) holds nothing.
    c.bodySlot_.index = body && body->slot_.registered() ? body->slot_.index : -1;
}

void PhysicsWorld::RefreshAttachments() {
    for (Collider* c : colliders_) Attach(*c);
}

// ---- the step ----------------------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    // Parents may have changed since the last step.
    RefreshAttachments();
    RefreshShapes();
    MoveBodies(dt);
    RefreshShapes();
    FindTriggerPairs();
    DeliverEvents();
}

void PhysicsWorld::RefreshShapes() {
    shapes_.resize(colliders_.size());
    for (size_t i = 0; i < colliders_.size(); ++i) shapes_[i] = colliders_[i]->worldShape();
    grid_.Clear();
    for (size_t i = 0; i < colliders_.size(); ++i) grid_.Add(static_cast<int>(i), shapes_[i].bounds());
    grid_.Build(gridCellSize);
}

void PhysicsWorld::MoveBodies(float dt) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody& b = *bodies_[i];
        Transform* t = b.transform();
        if (b.isKinematic) {
            if (b.hasMoveTarget_) t->SetPosition(b.moveTarget_);
            b.hasMoveTarget_ = false;
            b.pendingAcceleration_ = b.pendingVelocity_ = Vector3::zero();
            continue;
        }
        Vector3 v = b.velocity + b.pendingVelocity_;
        if (b.useGravity) v += gravity * dt;
        v += b.pendingAcceleration_ * dt;
        v *= 1.0f / (1.0f + std::max(0.0f, b.drag) * dt);
        b.velocity = v;
        b.pendingAcceleration_ = b.pendingVelocity_ = Vector3::zero();
        t->SetPosition(b.hasMoveTarget_ ? b.moveTarget_ : t->position() + v * dt);
        b.hasMoveTarget_ = false;
        ResolveBody(b, static_cast<int>(i), dt);
    }
}

void PhysicsWorld::ResolveBody(Rigidbody& body, int bodyIndex, float dt) {
    Transform* t = body.transform();
    // The body's own solid colliders, in the pose it has just moved to.
    ownShapes_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        const Collider& c = *colliders_[i];
        if (c.bodySlot_.index == bodyIndex && !c.isTrigger)
            ownShapes_.push_back({c.worldShape(), static_cast<int>(i)});
    }
    if (ownShapes_.empty()) return;

    auto bounce = [&](Vector3 n) {
        const float vn = Vector3::Dot(body.velocity, n);
        if (vn >= 0.0f) return;
        const float keep = -vn > body.bounceThreshold ? body.bounciness : 0.0f;
        body.velocity -= n * (vn * (1.0f + keep));
    };
    // Colliders and the floor are resolved together, pass after pass, so a body wedged between a
    // round obstacle and the floor is not pushed back into one by the other.
    Vector3 offset;
    bool onFloor = false;
    for (int pass = 0; pass < kResolvePasses; ++pass) {
        bool pushed = false;
        for (auto& [shape, slot] : ownShapes_) {
            const int layer = colliders_[slot]->gameObject()->layer();
            hits_.clear();
            grid_.Query(Translated(shape, offset).bounds(), [&](int id) { hits_.push_back(id); });
            for (int id : hits_) {
                const Collider& other = *colliders_[id];
                if (other.isTrigger || other.bodySlot_.index == bodyIndex) continue;
                if (!LayersCollide(layer, other.gameObject()->layer())) continue;
                Vector3 n;
                float depth;
                if (!ShapesPenetrate(Translated(shape, offset), shapes_[id], n, depth)) continue;
                offset += n * depth;
                bounce(n);
                pushed = true;
            }
        }
        if (floorEnabled) {
            float lowest = Mathf::Infinity;
            for (auto& [shape, slot] : ownShapes_) lowest = std::min(lowest, Translated(shape, offset).bounds().min.y);
            if (lowest <= floorHeight + 1e-4f) {
                onFloor = true;
                if (lowest < floorHeight) {
                    offset.y += floorHeight - lowest;
                    pushed = true;
                }
                bounce(Vector3::up());
            }
        }
        if (!pushed) break;
    }

    body.grounded_ = onFloor;
    if (onFloor) {
        // Sliding friction from the body's weight.
        Vector3 flat{body.velocity.x, 0.0f, body.velocity.z};
        const float speed = flat.magnitude();
        const float loss = body.friction * std::fabs(gravity.y) * dt;
        flat = speed > loss ? flat * ((speed - loss) / speed) : Vector3::zero();
        body.velocity.x = flat.x;
        body.velocity.z = flat.z;
    }
    if (offset.sqrMagnitude() > 0.0f) t->SetPosition(t->position() + offset);
}

void PhysicsWorld::FindTriggerPairs() {
    newPairs_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& a = *colliders_[i];
        if (!a.bodySlot_.registered()) continue;  // every pair has a body on its first side
        const int layer = a.gameObject()->layer();
        hits_.clear();
        grid_.Query(shapes_[i].bounds(), [&](int id) { hits_.push_back(id); });
        for (int id : hits_) {
            if (id == static_cast<int>(i)) continue;
            Collider& b = *colliders_[id];
            if (!a.isTrigger && !b.isTrigger) continue;
            if (b.bodySlot_.index == a.bodySlot_.index) continue;  // a body does not trigger itself
            if (!LayersCollide(layer, b.gameObject()->layer())) continue;
            Vector3 n;
            float depth;
            if (!ShapesPenetrate(shapes_[i], shapes_[id], n, depth)) continue;
            const bool aFirst = a.GetInstanceID() < b.GetInstanceID();
            newPairs_.push_back(
                {PairKey(a, b), Ref<Collider>(aFirst ? &a : &b), Ref<Collider>(aFirst ? &b : &a)});
        }
    }
    std::sort(newPairs_.begin(), newPairs_.end());
    newPairs_.erase(std::unique(newPairs_.begin(), newPairs_.end(),
                                [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                    newPairs_.end());

    // Both lists are sorted by key: one walk finds what started and what ended.
    events_.clear();
    size_t o = 0, n = 0;
    while (o < pairs_.size() || n < newPairs_.size()) {
        if (n == newPairs_.size() || (o < pairs_.size() && pairs_[o].key < newPairs_[n].key)) {
            events_.push_back({pairs_[o].a, pairs_[o].b, false});
            ++o;
        } else if (o == pairs_.size() || newPairs_[n].key < pairs_[o].key) {
            events_.push_back({newPairs_[n].a, newPairs_[n].b, true});
            ++n;
        } else {
            ++o, ++n;
        }
    }
    pairs_.swap(newPairs_);
}

void PhysicsWorld::DeliverEvents() {
    // Handlers may enable, disable or destroy colliders; the list is walked by index and each event
    // is checked again before its calls.
    for (size_t i = 0; i < events_.size(); ++i) {
        const TriggerEvent ev = events_[i];
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        // A collider that left the world meanwhile has had its exits already.
        if (!a->slot_.registered() || !b->slot_.registered()) continue;
        Notify(*a, *b, ev.enter);
        if (ev.a && ev.b) Notify(*b, *a, ev.enter);
    }
    events_.clear();
}

void PhysicsWorld::Notify(Collider& self, Collider& other, bool enter) {
    Ref<Collider> otherRef(&other);
    auto callAll = [&](GameObject* g) {
        Ref<GameObject> alive(g);
        for (size_t i = 0; alive && i < g->componentCount(); ++i) {
            if (!otherRef) return;
            if (Component* c = g->componentAt(i)) enter ? c->OnTriggerEnter(other) : c->OnTriggerExit(other);
        }
    };
    GameObject* own = self.gameObject();
    Rigidbody* body = self.attachedRigidbody();
    GameObject* bodyObject = body ? body->gameObject() : nullptr;
    Ref<GameObject> bodyRef(bodyObject);
    callAll(own);
    // A body's object hears about its children's colliders too.
    if (bodyObject && bodyObject != own && bodyRef) callAll(bodyObject);
}

bool PhysicsWorld::Overlapping(const Collider& a, const Collider& b) {
    Vector3 n;
    float depth;
    return ShapesPenetrate(a.worldShape(), b.worldShape(), n, depth);
}

}  // namespace pulpline
