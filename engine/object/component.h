// Component: a behaviour attached to one game object, with the engine's lifecycle calls.
// Rules (pinned by tests/engine/object):
// - Awake once, when the component first finds itself active in the hierarchy; OnEnable each time it
//   becomes active and enabled; OnDisable each time it stops being so.
// - Start once, at the beginning of the first frame in which it is active and enabled, before Update.
// - FixedUpdate / Update / LateUpdate each frame phase; only components that override a hook are visited
//   for it: Cloneable tells from the type, otherwise the first call does.
// - Destroy is deferred to the end of the frame; DestroyImmediate is at once. OnDisable, then OnDestroy,
//   and every Ref to the component reads empty from then on.
// Concrete components derive through Cloneable<Derived, Base> so that templates can be deep-copied.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/object/object.h"
#include "engine/object/ref.h"
#include "engine/tasks/task.h"

namespace pulpline {

class GameObject;
class Transform;
class Collider;
class Runtime;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    // Behaviours can be switched off; a disabled component gets no per-frame calls.
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;

    // Lookups on this component's object (G is only there to defer the use of GameObject).
    template <class T, class G = GameObject>
    T* GetComponent() const {
        return gameObject_ ? static_cast<G*>(gameObject_)->template GetComponent<T>() : nullptr;
    }
    template <class T, class G = GameObject>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_ ? static_cast<G*>(gameObject_)->template GetComponentInChildren<T>(includeInactive)
                           : nullptr;
    }
    template <class T, class G = GameObject>
    T* GetComponentInParent() const {
        return gameObject_ ? static_cast<G*>(gameObject_)->template GetComponentInParent<T>() : nullptr;
    }

    // Timed calls by name: `fn` runs once after `seconds` (scaled time) unless cancelled; dies with
    // the component.
    void Invoke(const std::string& name, float seconds, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // A frame task tied to this component: it stops when the component is destroyed or its object
    // becomes inactive.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();

    // Lifecycle, all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { hooks_ &= ~kFixedUpdate; }
    virtual void Update() { hooks_ &= ~kUpdate; }
    virtual void LateUpdate() { hooks_ &= ~kLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationQuit() {}

    // A copy of this component with all its field values (used by Instantiate).
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

  protected:
    enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAll = 7 };

    // Copies field values only; the copy is attached nowhere yet.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    // The per-frame hooks (Hook bits) this component's type is known not to override; it is never
    // put on their lists, so pooled inactive objects cost the frame nothing.
    virtual uint8_t HooksLeftToBase() const { return 0; }

  private:
    friend class GameObject;
    friend class Runtime;
    friend class Scheduler;
    friend class Cloner;

    void OnDestroyIfAwoken() {
        destroying_ = true;
        if (awoken_ && !destroyCalled_) {
            destroyCalled_ = true;
            OnDestroy();
        }
    }

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool destroyCalled_ = false;
    uint8_t hooks_ = kAll;
    int runtimeSlot_ = -1;             // index in the runtime's component list, -1 when not live
    int hookSlots_[3] = {-1, -1, -1};  // index in the runtime's FixedUpdate / Update / LateUpdate lists
    int ownedTasks_ = 0;
};

namespace detail {
// True when no class between Component and D declares the hook (the member is still Component's).
template <class D>
inline constexpr bool kKeepsBaseFixedUpdate = requires {
    { &D::FixedUpdate } -> std::same_as<void (Component::*)()>;
};
template <class D>
inline constexpr bool kKeepsBaseUpdate = requires {
    { &D::Update } -> std::same_as<void (Component::*)()>;
};
template <class D>
inline constexpr bool kKeepsBaseLateUpdate = requires {
    { &D::LateUpdate } -> std::same_as<void (Component::*)()>;
};
}  // namespace detail

// CRTP helper giving a concrete component its clone operation.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

  protected:
    uint8_t HooksLeftToBase() const override {
        // Known for exactly Derived only: a subclass that skipped Cloneable may override more.
        if (typeid(*this) != typeid(Derived)) return 0;
        return (detail::kKeepsBaseFixedUpdate<Derived> ? Component::kFixedUpdate : 0) |
               (detail::kKeepsBaseUpdate<Derived> ? Component::kUpdate : 0) |
               (detail::kKeepsBaseLateUpdate<Derived> ? Component::kLateUpdate : 0);
    }
};

}  // namespace pulpline
