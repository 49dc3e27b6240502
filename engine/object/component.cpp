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
        // Its teardown has reached it: it stays off.
        if (!mayEnable()) return;
        // Awake and OnEnable may destroy it, switch it off or tear its object down.
        Ref<Component> alive(this);
        // Enabled by a sibling's or parent's Awake before this component's own turn came.
        if (!awoken_) {
            awoken_ = true;
            Awake();
            if (!alive || !enabled_ || !mayEnable() || !gameObject_->activeInHierarchy()) return;
        }
        if (!enableCalled_) {
            enableCalled_ = true;
            OnEnable();
            if (!alive) return;
        }
        if (enableCalled_ && !started_ && !startQueued_) rt->QueueStart(this);
    } else if (enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

void Component::Invoke(const std::string& name, float seconds, std::function<void()> fn) {
    // Nothing under a template runs.
    if (!gameObject_ || !gameObject_->live()) return;
    Runtime::Current()->AddTimedCall(this, name, seconds, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { Runtime::Current()->CancelTimedCalls(this, &name); }

void Component::CancelInvoke() { Runtime::Current()->CancelTimedCalls(this, nullptr); }

bool Component::IsInvoking(const std::string& name) const {
    return Runtime::Current()->HasTimedCall(this, name);
}

TaskHandle Component::StartTask(Task task) {
    // A task needs a live, active owner that is not being torn down: on an inactive object it would stop
    // at once anyway, and nothing under a template runs.
    if (!gameObject_ || !gameObject_->live() || !gameObject_->activeInHierarchy() || !mayEnable()) return {};
    ++ownedTasks_;
    return Runtime::Current()->scheduler().RunOwned(std::move(task), this);
}

void Component::StopTask(TaskHandle handle) { Runtime::Current()->scheduler().Kill(handle); }

void Component::StopAllTasks() {
    if (ownedTasks_ > 0) Runtime::Current()->scheduler().KillOwnedBy(this);
}

}  // namespace pulpline
