/*
 * Deep-copies a tree of game objects and, if wanted, puts the copy into a scene. CloneTree copies
 * objects and components recursively while a tracker, installed through a global pointer, gathers
 * the Refs constructed along the way; a second pass then points those with targets inside the tree
 * at the copies. Place takes ownership of such a copy, links it under a parent or the active
 * scene's roots, sets its pose and activates it last.
 */
#include "engine/object/instantiate.h"

#include <unordered_set>

#include "engine/object/transform.h"
#include "engine/scene/runtime.h"

namespace pulpline {

namespace detail {
CloneTracker* g_cloneTracker = nullptr;
}

namespace {

struct Tracker final : detail::CloneTracker {
    // Refs constructed while this tracker is installed. One that is destroyed meanwhile leaves the
    // set, so no dangling address is left for the redirect pass.
    std::unordered_set<RefBase*> refs;
    std::unordered_map<const ControlBlock*, std::shared_ptr<ControlBlock>> redirect;
    void Track(RefBase* ref) override { refs.insert(ref); }
    void Untrack(RefBase* ref) override { refs.erase(ref); }
};

}  // namespace

std::unique_ptr<GameObject> Cloner::CloneTree(const GameObject& original, CloneMap* map) {
    Tracker tracker;
    CloneMap localMap;
    CloneMap& m = map ? *map : localMap;

    struct Rec {
        // Leaves parent_ to the caller, so the root of the copied tree ends up with none.
        static std::unique_ptr<GameObject> Copy(const GameObject& src, Tracker& t, CloneMap& m) {
            auto g = std::unique_ptr<GameObject>(new GameObject(src.name()));
            g->components_.clear();  // the copied Transform replaces the default one
            g->layer_ = src.layer_;
            g->tag_ = src.tag_;
            g->activeSelf_ = src.activeSelf_;
            t.redirect[src.control().get()] = g->control();
            m[&src] = g.get();
            for (const auto& c : src.components_) {
                if (!c) continue;
                std::unique_ptr<Component> copy = c->CloneComponent();
                copy->gameObject_ = g.get();
                t.redirect[c->control().get()] = copy->control();
                m[c.get()] = copy.get();
                g->components_.push_back(std::move(copy));
            }
            for (const auto& child : src.children_) {
                if (!child) continue;
                auto copy = Copy(*child, t, m);
                copy->parent_ = g.get();
                g->children_.push_back(std::move(copy));
            }
            return g;
        }
    };

    // A component's copy may throw half-way: the tracker must not outlive this frame either way.
    struct TrackerScope {
        // Initialised before the constructor body replaces the global, so a clone started inside
        // another one hands tracking back to the outer clone.
        detail::CloneTracker* outer = detail::g_cloneTracker;
        explicit TrackerScope(Tracker& t) { detail::g_cloneTracker = &t; }
        ~TrackerScope() { detail::g_cloneTracker = outer; }
        TrackerScope(const TrackerScope&) = delete;
        TrackerScope& operator=(const TrackerScope&) = delete;
    };
    std::unique_ptr<GameObject> root;
    {
        const TrackerScope scope(tracker);
        root = Rec::Copy(original, tracker, m);
    }

    // Waits until the whole tree is copied, because a component may refer to an object that is
    // copied after it. An empty Ref, or one to an outside target, has no entry in the map and
    // stays as it is.
    for (RefBase* ref : tracker.refs) {
        auto it = tracker.redirect.find(ref->control().get());
        if (it != tracker.redirect.end()) ref->Retarget(it->second);
    }
    root->RefreshActiveInHierarchy();
    return root;
}

GameObject* Cloner::InstantiateInScene(const GameObject& original, Transform* parent, const Vector3* position,
                                       const Quaternion* rotation) {
    return Place(CloneTree(original), parent, position, rotation);
}

GameObject* Cloner::Place(std::unique_ptr<GameObject> root, Transform* parent, const Vector3* position,
                          const Quaternion* rotation) {
    root->set_name(root->name() + "(Clone)");
    GameObject* raw = root.get();
    // Activation can destroy the new object, so the result is read through this Ref instead of the
    // raw pointer.
    const Ref<GameObject> alive(raw);
    Runtime* rt = Runtime::Current();
    Scene* scene = nullptr;
    if (parent) {
        GameObject* p = parent->gameObject();
        raw->parent_ = p;
        p->children_.push_back(std::move(root));
        scene = p->scene_;
        raw->JoinTeardownOf(p);
    } else {
        scene = &rt->scenes().activeScene();
        scene->AddRoot(std::move(root));
    }
    // World values are converted through the parent, so the link must exist first; setting them
    // before Activate lets the components come alive at their final pose.
    if (position) raw->transform()->SetPosition(*position);
    if (rotation) raw->transform()->SetRotation(*rotation);
    raw->RefreshActiveInHierarchy();
    // Under a template parent the scene is null, so the copy stays a template and is not
    // activated.
    if (scene) {
        raw->SetSceneRecursive(scene);
        if (raw->activeInHierarchy_) raw->Activate();
    }
    return alive.get();
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return Cloner::InstantiateInScene(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return Cloner::InstantiateInScene(original, parent, &position, &rotation);
}

}  // namespace pulpline
