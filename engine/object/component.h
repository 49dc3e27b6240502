// Component: a behaviour attached to one game object, with the engine's lifecycle calls.
// Rules (pinned by tests/engine/object):
// - Awake once, when the component first finds itself active in the hierarchy; OnEnable each time it
//   becomes active and enabled; OnDisable each time it stops being so.
// - Start once, at the beginning of the first frame in which it is active and enabled, before Update.
// - FixedUpdate / Update / LateUpdate each frame phase; only components that override a hook are visited
//   for it, as their type tells when they are added (an override may call the base hook).
// - Destroy is deferred to the end of the frame; DestroyImmediate is at once. OnDisable, then OnDestroy,
//   and every Ref to the component reads empty from then on.
// - Nothing runs on a component of a template: no hooks, tasks or timed calls.
// Concrete components derive through Cloneable<Derived, Base> so that templates can be deep-copied; a
// subclass that did not is still copied as itself (AddComponent records its type).
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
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
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationQuit() {}
    // The platform took the game out of the player's sight (a hidden browser tab, lost graphics) or
    // gave it back.
    virtual void OnApplicationPause(bool /*paused*/) {}

    // A copy of this component with all its field values (used by Instantiate).
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

  protected:
    enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAll = 7 };
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);

    // Copies field values only; the copy is attached nowhere yet.
    Component(const Component& o) : Object(o), enabled_(o.enabled_), hooks_(o.hooks_), cloneAs_(o.cloneAs_) {}
    // The per-frame hooks (Hook bits) this component's type is known not to override; it is never
    // put on their lists, so pooled inactive objects cost the frame nothing.
    virtual uint8_t HooksLeftToBase() const { return 0; }
    // A copy made as the type the component was added as, when that type did not derive through
    // Cloneable itself (null otherwise).
    std::unique_ptr<Component> CloneAsAddedType() const { return cloneAs_ ? cloneAs_(*this) : nullptr; }

  private:
    friend class GameObject;
    friend class Runtime;
    friend class Scheduler;
    friend class Cloner;

    // The hooks T declares anywhere between Component and itself (Hook bits).
    template <class T>
    static constexpr uint8_t HooksOverriddenBy();
    template <class T>
    static std::unique_ptr<Component> CopyAs(const Component& c) {
        return std::make_unique<T>(static_cast<const T&>(c));
    }
    // AddComponent<T>: what the type says, known before the component is registered.
    template <class T>
    void LearnType();

    // On for a live component that may be switched on; off for good once a teardown has reached it.
    bool mayEnable() const { return !retired_ && !destroying_; }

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
    bool retired_ = false;  // switched off by its object's teardown: never switched on again
    bool destroying_ = false;
    bool destroyCalled_ = false;
    uint8_t hooks_ = kAll;
    CloneFn cloneAs_ = nullptr;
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

template <class T>
constexpr uint8_t Component::HooksOverriddenBy() {
    return (detail::kKeepsBaseFixedUpdate<T> ? 0 : kFixedUpdate) |
           (detail::kKeepsBaseUpdate<T> ? 0 : kUpdate) | (detail::kKeepsBaseLateUpdate<T> ? 0 : kLateUpdate);
}

// CRTP helper giving a concrete component its clone operation.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    // The type a copy of this class is made as.
    using ClonedAs = Derived;
    std::unique_ptr<Component> CloneComponent() const override {
        // A subclass of Derived that did not derive through Cloneable: copied as itself, not sliced.
        if (std::unique_ptr<Component> exact = this->CloneAsAddedType()) return exact;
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

template <class T>
void Component::LearnType() {
    hooks_ = HooksOverriddenBy<T>();
    if constexpr (requires { typename T::ClonedAs; }) {
        if constexpr (!std::is_same_v<typename T::ClonedAs, T>) {
            static_assert(std::is_copy_constructible_v<T>,
                          "a component copied by Instantiate needs a copy constructor; derive it through "
                          "Cloneable<T, Base>");
            cloneAs_ = &CopyAs<T>;
        }
    }
}

}  // namespace pulpline
