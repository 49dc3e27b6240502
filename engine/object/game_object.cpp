/*
 * Builds the object tree and walks it to switch components on, off and through teardown. Each
 * object owns its children and components, while activeInHierarchy_ caches the combined state of
 * its ancestors and is refreshed before callbacks run. Callbacks may destroy, move or switch
 * objects in the middle of a walk, so the walks go by index and recheck a Ref to the object after
 * each call. Teardown state lives in flags spread over the subtree, which Retire and the queries
 * below it consult.
 */
#include "engine/object/game_object.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"

namespace pulpline {

GameObject::GameObject(std::string name) : Object(std::move(name)) {
    auto t = std::make_unique<Transform>();
    // The Transform does not pass through Attach, so its type is recorded and its owner set by
    // hand.
    t->LearnType<Transform>();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components in reverse; no callbacks here (DestroyImmediate ran them).
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

// The object is linked to its parent or scene and its active flags are computed before Activate,
// so Awake already sees it in place.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = owned.get();
    Scene* scene = nullptr;
    if (parent) {
        GameObject* p = parent->gameObject();
        raw->parent_ = p;
        p->children_.push_back(std::move(owned));
        scene = p->scene_;
        // HasUnretired passes over objects whose teardown is None, so a child created under a
        // dying parent must take on its state to be noticed.
        raw->JoinTeardownOf(p);
    } else {
        scene = &Runtime::Current()->scenes().activeScene();
        scene->AddRoot(std::move(owned));
    }
    raw->RefreshActiveInHierarchy();
    // A parent without a scene leaves the new child unregistered, and none of its callbacks run.
    if (scene) {
        raw->SetSceneRecursive(scene);
        if (raw->activeInHierarchy_) raw->Activate();
    }
    return raw;
}

std::unique_ptr<GameObject> GameObject::CreateTemplate(std::string name) {
    return std::make_unique<GameObject>(std::move(name));
}

// The cast relies on the constructor putting the Transform in the first slot; nothing may be
// inserted ahead of it.
Transform* GameObject::transform() const { return static_cast<Transform*>(components_.front().get()); }

void GameObject::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

// Returns false when the component was destroyed by its own Awake or OnEnable, in which case the
// caller's raw pointer is dead.
bool GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    if (!live()) return true;
    Runtime::Current()->RegisterComponent(c);
    if (!activeInHierarchy_) return true;
    Ref<Component> alive(c);
    if (!c->awoken_) {
        // Set before the call, so that switching the component on from inside Awake cannot run
        // Awake a second time.
        c->awoken_ = true;
        c->Awake();
    }
    if (alive && c->enabled_ && !c->enableCalled_ && activeInHierarchy_ && c->mayEnable()) {
        c->enableCalled_ = true;
        c->OnEnable();
    }
    if (alive && c->enabled_ && !c->started_ && !c->startQueued_) Runtime::Current()->QueueStart(c);
    return static_cast<bool>(alive);
}

void GameObject::RefreshActiveInHierarchy() {
    // The parent's flag must be current before this runs, which is why the recursion goes
    // downwards. A child with activeSelf_ on under an inactive parent comes out inactive.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& child : children_)
        if (child) child->RefreshActiveInHierarchy();
}

void GameObject::Activate() {
    if (!live()) return;
    Runtime* rt = Runtime::Current();
    Ref<GameObject> self(this);
    // The size is read again on each pass because a callback may add components and reallocate the
    // vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (!self || !activeInHierarchy_) return;
        Component* c = components_[i].get();
        // A component its teardown has reached is off for good, whatever is switched on around it.
        if (!c || !c->mayEnable()) continue;
        Ref<Component> alive(c);
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // A callback may destroy this object at once: leave before touching it again.
        if (!self) return;
        if (!alive || !activeInHierarchy_) continue;
        if (c->enabled_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
        if (!self) return;
        if (alive && c->enabled_ && !c->started_ && !c->startQueued_) rt->QueueStart(c);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        if (!activeInHierarchy_) return;
        GameObject* child = children_[i].get();
        if (child && child->activeInHierarchy_) child->Activate();
        if (!self) return;
        // A child that left during its activation (re-parented or destroyed) moved its younger
        // siblings down one: look at this slot again. Activating an active child twice is harmless.
        if (i < children_.size() && children_[i].get() != child) --i;
    }
}

// Runs in the opposite order to Activate: children before components, and last before first.
void GameObject::Deactivate() {
    Ref<GameObject> self(this);
    // A callback may re-parent this object under an active one (or switch it on): it is on again and
    // its activation has run, so the rest of the switch-off is void.
    auto on = [&] { return activeInHierarchy_; };
    for (size_t i = children_.size(); i-- > 0;) {
        if (!self || on()) return;
        if (i < children_.size() && children_[i]) children_[i]->Deactivate();
    }
    if (!self || on()) return;
    Runtime* rt = Runtime::Current();
    for (size_t i = components_.size(); i-- > 0;) {
        if (!self || on()) return;
        if (i >= components_.size()) continue;
        Component* c = components_[i].get();
        if (!c) continue;
        Ref<Component> alive(c);
        if (c->enableCalled_) {
            // Cleared before OnDisable, so disabling the component from inside that callback does
            // not call it again.
            c->enableCalled_ = false;
            c->OnDisable();
        }
        // A disabled component's tasks stop with its object too.
        if (rt && self && alive && c->ownedTasks_ > 0) rt->scheduler().KillOwnedBy(c);
    }
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Only a change in the combined state runs callbacks: switching on an object under an inactive
    // parent just records activeSelf_.
    const bool was = activeInHierarchy_;
    activeSelf_ = value;
    RefreshActiveInHierarchy();
    if (!live()) return;
    if (!was && activeInHierarchy_)
        Activate();
    else if (was && !activeInHierarchy_)
        Deactivate();
}

void GameObject::SetSceneRecursive(Scene* scene) {
    // Asked before scene_ changes, so components are registered only on first going live; a move
    // between scenes does not register them twice.
    const bool wasLive = live();
    scene_ = scene;
    if (!wasLive && scene) {
        Runtime* rt = Runtime::Current();
        for (auto& c : components_)
            if (c) rt->RegisterComponent(c.get());
    }
    for (auto& child : children_)
        if (child) child->SetSceneRecursive(scene);
}

// ---- teardown --------------------------------------------------------------------------------------

void GameObject::BeginTeardown() {
    // Only None is raised, so an object already marked Destroying is not set back.
    if (teardown_ == Teardown::None) teardown_ = Teardown::SwitchingOff;
    for (auto& child : children_)
        if (child) child->BeginTeardown();
}

void GameObject::Retire() {
    Ref<GameObject> self(this);
    // Stop once this object is gone or has left the teardown (moved out by a callback).
    auto out = [&] { return !self || teardown_ == Teardown::None; };
    for (size_t i = children_.size(); i-- > 0;) {
        if (out()) return;
        if (i < children_.size() && children_[i]) children_[i]->Retire();
    }
    if (out()) return;
    Runtime* rt = Runtime::Current();
    for (size_t i = components_.size(); i-- > 0;) {
        if (out()) return;
        if (i >= components_.size()) continue;
        Component* c = components_[i].get();
        // Skipping retired components lets a repeated call handle just those not reached before,
        // such as ones added by an OnDisable.
        if (!c || c->retired_) continue;
        // Off for good before OnDisable runs, so nothing it does can switch it on again.
        c->retired_ = true;
        Ref<Component> alive(c);
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        if (rt && self && alive && c->ownedTasks_ > 0) rt->scheduler().KillOwnedBy(c);
    }
}

bool GameObject::HasUnretired() const {
    if (teardown_ == Teardown::None) return false;
    for (const auto& c : components_)
        if (c && !c->retired_) return true;
    for (const auto& child : children_)
        if (child && child->HasUnretired()) return true;
    return false;
}

void GameObject::MarkDestroying() {
    destroyQueued_ = true;
    teardown_ = Teardown::Destroying;
    // Unlike retired_, this flag is not cleared by LeaveTeardown, so mayEnable stays false for
    // these components.
    for (auto& c : components_)
        if (c) c->destroying_ = true;
    for (auto& child : children_)
        if (child) child->MarkDestroying();
}

bool GameObject::HasOnDestroyDue() const {
    // A component that never awoke is owed no OnDestroy and does not count.
    for (const auto& c : components_)
        if (c && c->awoken_ && !c->destroyCalled_) return true;
    for (const auto& child : children_)
        if (child && child->HasOnDestroyDue()) return true;
    return false;
}

void GameObject::LeaveTeardown() {
    // An object that is itself a destroy target keeps its teardown state, and so does its whole
    // subtree, even when an ancestor leaves.
    if (destroyTarget_) return;
    teardown_ = Teardown::None;
    for (auto& c : components_)
        if (c) c->retired_ = false;
    for (auto& child : children_)
        if (child) child->LeaveTeardown();
}

void GameObject::JoinTeardownOf(const GameObject* parent) {
    if (!parent || parent->teardown_ == Teardown::None) return;
    teardown_ = parent->teardown_;
    for (auto& child : children_)
        if (child) child->JoinTeardownOf(this);
}

void GameObject::CompactComponents() {
    needsCompact_ = false;
    // std::remove keeps the order of the remaining components, so the Transform stays first.
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
}

// Ownership passes to the caller, who must place the object somewhere or it is destroyed with the
// pointer. Only direct children are searched; null means no match.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            // Moved out before the erase, which would otherwise destroy the child along with its
            // slot.
            std::unique_ptr<GameObject> owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

}  // namespace pulpline
