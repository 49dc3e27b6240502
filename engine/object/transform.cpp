/*
 * Keeps a transform's pose in step with its place in the object tree. Only the local position,
 * rotation and scale are stored as truth; world values are derived by going up through parent(),
 * and world setters convert back to local ones. Each change of pose ends in PoseChanged, which
 * raises the version over the whole subtree, so the cached matrix and rotation are recomputed on
 * their next read. SetParent also hands over the owning pointer between child lists and scene
 * roots, then brings scene and active state into line.
 */
#include "engine/object/transform.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"

namespace pulpline {

// Null both for a top-level object and for a transform without a game object; the pose methods
// then take local values as world values.
Transform* Transform::parent() const {
    GameObject* p = gameObject() ? gameObject()->parent_ : nullptr;
    return p ? p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

// Worked out as before and kept until the pose version moves on: every change above this transform
// moves it on, so a kept value is the one a fresh walk up the parents would give, bit for bit.
Matrix4x4 Transform::localToWorldMatrix() const {
    if (world_.matrixVersion != poseVersion_) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        const Transform* p = parent();
        // The parent's matrix goes on the left, so a point gets the local pose first. The
        // recursion fills the cache of stale ancestors on the way.
        world_.matrix = p ? p->localToWorldMatrix() * local : local;
        world_.matrixVersion = poseVersion_;
    }
    return world_.matrix;
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    PoseChanged();
}

// Must reach every descendant: each compares its cache with its own version only and would not
// notice a change made higher up.
void Transform::PoseChanged() {
    ++poseVersion_;
    if (GameObject* g = gameObject())
        for (const auto& child : g->children_) child->transform()->PoseChanged();
}

Quaternion Transform::rotation() const {
    if (world_.rotationVersion != poseVersion_) {
        const Transform* p = parent();
        world_.rotation = p ? p->rotation() * localRotation_ : localRotation_;
        world_.rotationVersion = poseVersion_;
    }
    return world_.rotation;
}

void Transform::SetRotation(Quaternion q) {
    const Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left. With a
    // parent turned 90 degrees about y and 120 wanted, the local turn is 30.
    localRotation_ = Quaternion::Normalize(p ? Quaternion::Inverse(p->rotation()) * q : q);
    PoseChanged();
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// A Self delta is rotated but not scaled: (0, 0, 2) moves two world units along forward even at
// scale 5.
void Transform::Translate(Vector3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, Space space) {
    const Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    const Vector3 f = worldTarget - position();
    // The limit is on the squared length, so a target within about 1e-6 units gives no usable
    // direction and the rotation stays.
    if (f.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(f, worldUp));
}

int Transform::childCount() const {
    return gameObject() ? static_cast<int>(gameObject()->children_.size()) : 0;
}

Transform* Transform::GetChild(int index) const {
    GameObject* g = gameObject();
    if (!g || index < 0 || index >= static_cast<int>(g->children_.size())) return nullptr;
    return g->children_[index]->transform();
}

Transform* Transform::Find(const std::string& childName) const {
    for (int i = 0; i < childCount(); ++i)
        if (GetChild(i)->gameObject()->name() == childName) return GetChild(i);
    return nullptr;
}

// Counts the transform as a child of itself; SetParent relies on this to refuse an object as its
// own parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    GameObject* g = gameObject();
    if (!g) return 0;
    if (GameObject* p = g->parent_) {
        for (size_t i = 0; i < p->children_.size(); ++i)
            if (p->children_[i].get() == g) return static_cast<int>(i);
    } else if (Scene* s = g->scene_) {
        for (size_t i = 0; i < s->roots_.size(); ++i)
            if (s->roots_[i].get() == g) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* g = gameObject();
    if (!g || !g->parent_) return;
    auto& list = g->parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [g](auto& c) { return c.get() == g; });
    if (it == list.end()) return;
    // The pointer is moved out first, so erase destroys an empty slot and not the object.
    auto owned = std::move(*it);
    list.erase(it);
    // Clamped after the removal, so index is the final place: in A B C D, moving A to 2 gives B C
    // A D, and 99 puts it last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* g = gameObject();
    if (!g) return;
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == g->parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot parent an object under its own child: " + g->name());
        return;
    }
    using Teardown = GameObject::Teardown;
    // Templates are inert: a live object under one would run, and be freed with it without a word.
    if (g->live() && target && !target->live()) {
        Log::Error("Cannot parent a live object under a template: " + g->name());
        return;
    }
    if (target && target->teardown_ != Teardown::None) {
        Log::Error("Cannot parent an object under one that is being destroyed: " + g->name());
        return;
    }
    // Only an object leaving a dying parent while it is being switched off escapes the teardown; once
    // OnDestroy calls have begun, or for the destroyed object itself, the move would outlive the teardown.
    const bool escapes = g->teardown_ == Teardown::SwitchingOff && !g->destroyTarget_;
    if (g->teardown_ != Teardown::None && !escapes) {
        Log::Error("Cannot re-parent an object while it is being destroyed: " + g->name());
        return;
    }
    // Read before the detach, while parent() still leads to the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    // Take ownership from the current owner: the parent, or the scene's roots.
    std::unique_ptr<GameObject> owned;
    if (g->parent_)
        owned = g->parent_->DetachChild(g);
    else if (g->scene_)
        owned = g->scene_->TakeRoot(g);
    if (!owned) {
        Log::Error("A template's root cannot be re-parented: " + g->name());
        return;
    }

    Scene* scene = nullptr;
    if (target) {
        // Set before the world pose is restored, since SetPosition and SetRotation convert through
        // parent().
        g->parent_ = target;
        target->children_.push_back(std::move(owned));
        scene = target->scene_;
    } else {
        scene = g->scene_ ? g->scene_ : &Runtime::Current()->scenes().activeScene();
        scene->AddRoot(std::move(owned));
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale
        // is 0 gets 0, avoiding a division by zero.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    PoseChanged();  // a new parent moves the world pose even when the local one stays

    // Both are taken before the refresh and scene change, to be compared with the state
    // afterwards.
    const bool was = g->activeInHierarchy_;
    const bool wasLive = g->live();
    if (escapes) g->LeaveTeardown();
    g->RefreshActiveInHierarchy();
    if (scene && scene != g->scene_) g->SetSceneRecursive(scene);
    if (!g->live()) return;
    if (escapes) {
        // Partly switched off by the teardown it left: switched back on where it lands, or the rest of
        // it off.
        if (g->activeInHierarchy_)
            g->Activate();
        else
            g->Deactivate();
    } else if ((!was || !wasLive) && g->activeInHierarchy_) {
        // wasLive matters for an object already marked active that becomes live only through this
        // move: it still needs Activate.
        g->Activate();
    } else if (was && !g->activeInHierarchy_) {
        g->Deactivate();
    }
}

}  // namespace pulpline
