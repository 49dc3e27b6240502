// Ref<T>: a weak reference to an object or component. It reads empty once the target is destroyed,
// so a destroyed object "counts as absent". Keep Refs, never raw pointers, across frames.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/object/object.h"

namespace pulpline {

class RefBase;

namespace detail {
// While a tree is being cloned, every Ref copied into the clone is tracked so that references to
// objects inside the copied tree can be redirected to their copies afterwards.
struct CloneTracker {
    virtual void Track(RefBase* ref) = 0;
    virtual void Untrack(RefBase* ref) = 0;
};
extern CloneTracker* g_cloneTracker;
}  // namespace detail

class RefBase {
  public:
    bool alive() const { return cb_ && cb_->object; }
    Object* object() const { return alive() ? cb_->object : nullptr; }
    const std::shared_ptr<ControlBlock>& control() const { return cb_; }
    void Retarget(std::shared_ptr<ControlBlock> cb) { cb_ = std::move(cb); }

  protected:
    RefBase() = default;
    explicit RefBase(std::shared_ptr<ControlBlock> cb) : cb_(std::move(cb)) { Track(); }
    RefBase(const RefBase& o) : cb_(o.cb_) { Track(); }
    RefBase(RefBase&& o) noexcept : cb_(std::move(o.cb_)) { Track(); }
    RefBase& operator=(const RefBase& o) {
        cb_ = o.cb_;
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        cb_ = std::move(o.cb_);
        return *this;
    }
    ~RefBase() {
        if (detail::g_cloneTracker) detail::g_cloneTracker->Untrack(this);
    }

    std::shared_ptr<ControlBlock> cb_;

  private:
    void Track() {
        if (detail::g_cloneTracker) detail::g_cloneTracker->Track(this);
    }
};

template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(target ? static_cast<const Object*>(target)->control() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : RefBase(other.control()) {}
    Ref(const Ref&) = default;
    Ref(Ref&&) noexcept = default;
    Ref& operator=(const Ref&) = default;
    Ref& operator=(Ref&&) noexcept = default;

    T* get() const { return alive() ? static_cast<T*>(cb_->object) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return alive(); }

    // Same target (both empty counts as the same).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
    }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return !alive(); }
};

}  // namespace pulpline
