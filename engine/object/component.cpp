#include "engine/object/component.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"

namespace pulpline {

Component::~Component() {
    if (runtimeSlot_ >= 0)
        if (Runtime* rt = Runtime::Current()) rt->UnregisterComponent(this);
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || !gameObject_->live() || !gameObject_->activeInHierarchy()) return;
    Runtime* rt = Runtime::Current();
    if (value) {
        // Enabled by a sibling's or parent's Awake before this component's own turn came.
        if (!awoken_) {
            Ref<Component> alive(this);
            awoken_ = true;
            Awake();
            if (!alive || !enabled_ || !gameObject_->activeInHierarchy()) return;
        }
        if (!enableCalled_) {
            enableCalled_ = true;
            OnEnable();
        }
        if (!started_ && !startQueued_) rt->QueueStart(this);
    } else if (enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

void Component::Invoke(const std::string& name, float seconds, std::function<void()> fn) {
    Runtime::Current()->AddTimedCall(this, name, seconds, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { Runtime::Current()->CancelTimedCalls(this, &name); }

void Component::CancelInvoke() { Runtime::Current()->CancelTimedCalls(this, nullptr); }

bool Component::IsInvoking(const std::string& name) const {
    return Runtime::Current()->HasTimedCall(this, name);
}

TaskHandle Component::StartTask(Task task) {
    // A task needs an active owner; on an inactive object it would stop at once anyway.
    if (!isActiveAndEnabled() && !(gameObject_ && gameObject_->activeInHierarchy())) return {};
    ++ownedTasks_;
    return Runtime::Current()->scheduler().RunOwned(std::move(task), this);
}

void Component::StopTask(TaskHandle handle) { Runtime::Current()->scheduler().Kill(handle); }

void Component::StopAllTasks() {
    if (ownedTasks_ > 0) Runtime::Current()->scheduler().KillOwnedBy(this);
}

}  // namespace pulpline
