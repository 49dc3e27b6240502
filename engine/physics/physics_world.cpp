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

// The trigger lists change size with what overlaps what: room for far more than a level holds at once,
// so a running level does not grow them step after step.
PhysicsWorld::PhysicsWorld() {
    for (auto* pairs : {&pairs_, &newPairs_, &ended_}) pairs->reserve(kReservedPairs);
    events_.reserve(kReservedPairs);
}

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
    attachKeys_.emplace_back();
    Attach(c, c.slot_.index);
    for (ColliderObserver* o : observers_) o->OnColliderEnabled(c);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (!c.slot_.registered()) return;
    colliders_.erase(colliders_.begin() + c.slot_.index);
    attachKeys_.erase(attachKeys_.begin() + c.slot_.index);
    for (size_t i = c.slot_.index; i < colliders_.size(); ++i)
        colliders_[i]->slot_.index = static_cast<int>(i);
    c.slot_.index = -1;

    // Its overlaps end now, while it still exists to be named in the exit calls: the current ones, and
    // those that ended in this step whose exits have not all gone out yet. The pairs leave the lists
    // (or have their flags taken) before any call, so a handler that disables more colliders finds
    // consistent lists.
    for (Pair& p : pairs_)
        if (p.a == &c || p.b == &c) ended_.push_back(p);
    std::erase_if(pairs_, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    std::vector<std::uint64_t> keys;
    for (const Pair& p : ended_)
        if ((p.a == &c || p.b == &c) && (p.inA || p.inB)) keys.push_back(p.key);
    for (std::uint64_t key : keys) DeliverExits(key);
    c.bodySlot_.index = -1;
    for (ColliderObserver* o : observers_) o->OnColliderDisabled(c);
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.slot_.registered()) return;
    b.slot_.index = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    // Only colliders on its object and below can now belong to it; looking at every collider of the
    // world here made loading a level quadratic in its fruits.
    if (GameObject* g = b.gameObject()) {
        subtreeColliders_.clear();
        g->GetComponentsInChildren<Collider>(subtreeColliders_, true);
        for (Collider* c : subtreeColliders_)
            if (c->slot_.registered()) Attach(*c, c->slot_.index);
    }
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (!b.slot_.registered()) return;
    const int gone = b.slot_.index;
    bodies_.erase(bodies_.begin() + gone);
    for (size_t i = gone; i < bodies_.size(); ++i) bodies_[i]->slot_.index = static_cast<int>(i);
    b.slot_.index = -1;
    // The bodies after it moved down one place; its own colliders look for a body again.
    for (size_t i = 0; i < colliders_.size(); ++i) {
        WorldSlot& body = colliders_[i]->bodySlot_;
        if (body.index == gone)
            Attach(*colliders_[i], static_cast<int>(i));
        else if (body.index > gone)
            --body.index;
    }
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

namespace {

// Fills parents with the transform's ancestors, nearest first; returns how many, or -1 when there are
// more than fit.
template <int N>
int ParentChain(const Transform* t, const Transform* (&parents)[N]) {
    int depth = 0;
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent()) {
        if (depth == N) return -1;
        parents[depth++] = p;
    }
    return depth;
}

}  // namespace

void PhysicsWorld::Attach(Collider& c, int slot) {
    Rigidbody* body = c.GetComponentInParent<Rigidbody>();
    // A body that is not registered (disabled, inactive) holds nothing.
    c.bodySlot_.index = body && body->slot_.registered() ? body->slot_.index : -1;
    AttachKey& key = attachKeys_[slot];
    key.depth = ParentChain(c.transform(), key.parents);
    key.poseVersion = c.transform() ? c.transform()->poseVersion() : 0;
}

void PhysicsWorld::RefreshAttachments(bool force) {
    // A Rigidbody made or destroyed on a collider's parents changes its body without registering.
    if (bodyCensus_ != BodyCensus::count()) {
        bodyCensus_ = BodyCensus::count();
        force = true;
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        AttachKey& key = attachKeys_[i];
        if (!force && key.depth >= 0) {
            // A new parent anywhere above moves the pose version on: most colliders need no look.
            const Transform* t = c.transform();
            const std::uint64_t version = t ? t->poseVersion() : 0;
            if (version == key.poseVersion) continue;
            const Transform* parents[kParentChain];
            const int depth = ParentChain(t, parents);
            if (depth == key.depth && std::equal(parents, parents + depth, key.parents)) {
                key.poseVersion = version;
                continue;
            }
        }
        Attach(c, static_cast<int>(i));
    }
}

// ---- the step ----------------------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    // Parents may have changed since the last step.
    RefreshAttachments(false);
    // Without bodies nothing moves and no pair can start (every pair has a body), so shapes and
    // grid are not needed: a level's static colliders cost nothing here.
    if (!bodies_.empty()) {
        RefreshShapes();
        MoveBodies(dt);
        RefreshBodyShapes();
    }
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

void PhysicsWorld::RefreshBodyShapes() {
    // Bodies move their own object and its children: every collider that moved has a body.
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]->bodySlot_.registered()) shapes_[i] = colliders_[i]->worldShape();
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
            for (auto& [shape, slot] : ownShapes_)
                lowest = std::min(lowest, Translated(shape, offset).bounds().min.y);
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
            Pair& pair = newPairs_.emplace_back();
            pair.key = PairKey(a, b);
            pair.a = Ref<Collider>(aFirst ? &a : &b);
            pair.b = Ref<Collider>(aFirst ? &b : &a);
        }
    }
    std::sort(newPairs_.begin(), newPairs_.end());
    newPairs_.erase(std::unique(newPairs_.begin(), newPairs_.end(),
                                [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                    newPairs_.end());

    // Both lists are sorted by key: one walk finds what started, what goes on and what ended.
    events_.clear();
    ended_.clear();
    size_t o = 0, n = 0;
    while (o < pairs_.size() || n < newPairs_.size()) {
        if (n == newPairs_.size() || (o < pairs_.size() && pairs_[o].key < newPairs_[n].key)) {
            events_.push_back({pairs_[o].key, false});
            ended_.push_back(pairs_[o]);
            ++o;
        } else if (o == pairs_.size() || newPairs_[n].key < pairs_[o].key) {
            events_.push_back({newPairs_[n].key, true});
            ++n;
        } else {
            newPairs_[n] = pairs_[o];  // goes on: who has heard it is kept
            ++o, ++n;
        }
    }
    pairs_.swap(newPairs_);
}

PhysicsWorld::Pair* PhysicsWorld::FindCurrent(std::uint64_t key) {
    // Sorted by key; removals keep the order.
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const Pair& p, std::uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

PhysicsWorld::Pair* PhysicsWorld::FindEnded(std::uint64_t key) {
    for (Pair& p : ended_)
        if (p.key == key) return &p;
    return nullptr;
}

void PhysicsWorld::DeliverExits(std::uint64_t key) {
    // Looked up again for each side: the first call may end more overlaps and grow ended_. A side's
    // flag is cleared before its call, so a handler that makes this side leave does not repeat it.
    for (int side = 0; side < 2; ++side) {
        Pair* p = FindEnded(key);
        if (!p) return;
        bool& in = side == 0 ? p->inA : p->inB;
        if (!in) continue;
        in = false;
        const Ref<Collider> a = p->a, b = p->b;
        const Ref<GameObject> body = side == 0 ? p->bodyA : p->bodyB;
        if (!a || !b) continue;  // a destroyed side cannot be named any more
        if (side == 0)
            Notify(*a, *b, false, body.get());
        else
            Notify(*b, *a, false, body.get());
    }
}

void PhysicsWorld::DeliverEvents() {
    // Handlers may enable, disable or destroy colliders. The lists are walked by index and the pair
    // is looked up again before each side's call: an overlap ended by a handler (which sends the
    // exits itself) gets no further calls.
    for (size_t i = 0; i < events_.size(); ++i) {
        const TriggerEvent ev = events_[i];
        if (!ev.enter) {
            DeliverExits(ev.key);
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            Pair* p = FindCurrent(ev.key);
            if (!p) break;
            Collider* a = p->a.get();
            Collider* b = p->b.get();
            if (!a || !b || !a->slot_.registered() || !b->slot_.registered()) break;
            bool& in = side == 0 ? p->inA : p->inB;
            if (in) continue;
            // Before the call: a handler ending the overlap then sends this side's exit.
            in = true;
            GameObject* body = BodyObjectOf(side == 0 ? *a : *b);
            (side == 0 ? p->bodyA : p->bodyB) = Ref<GameObject>(body);
            if (side == 0)
                Notify(*a, *b, true, body);
            else
                Notify(*b, *a, true, body);
        }
    }
    events_.clear();
}

GameObject* PhysicsWorld::BodyObjectOf(const Collider& collider) {
    Rigidbody* body = collider.attachedRigidbody();
    return body ? body->gameObject() : nullptr;
}

void PhysicsWorld::Notify(Collider& self, Collider& other, bool enter, GameObject* bodyObject) {
    Ref<Collider> otherRef(&other);
    auto callAll = [&](GameObject* g) {
        Ref<GameObject> alive(g);
        for (size_t i = 0; alive && i < g->componentCount(); ++i) {
            if (!otherRef) return;
            if (Component* c = g->componentAt(i)) enter ? c->OnTriggerEnter(other) : c->OnTriggerExit(other);
        }
    };
    GameObject* own = self.gameObject();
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
