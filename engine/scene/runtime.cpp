#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/scene/runtime_local.h"

namespace pulpline {

namespace {
Runtime* g_current = nullptr;
}

Runtime* Runtime::Current() { return g_current; }

Runtime* Runtime::Swap(Runtime* runtime) {
    Runtime* was = g_current;
    RuntimeLocalSlot::SwitchAll(was, runtime);
    g_current = runtime;
    return was;
}

Runtime::Runtime(RuntimeConfig config)
    : config_(config),
      previous_(g_current),
      prefs_(std::make_unique<Prefs>()),
      screenWidth_(config.screenWidth),
      screenHeight_(config.screenHeight) {
    g_current = this;
    time_.fixedDeltaTime = config.fixedDeltaTime;
    Random::InitState(config.seed);
    components_.reserve(4096);
}

Runtime::~Runtime() {
    scenes_.DestroyAll();
    FlushDestroys();
    scheduler_.KillAll();
    timedCalls_.clear();
    services_.clear();
    g_current = previous_;
}

void Runtime::SetPrefs(std::unique_ptr<Prefs> prefs) {
    prefs_ = prefs ? std::move(prefs) : std::make_unique<Prefs>();
}

void Runtime::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Runtime::AddService(std::type_index type, std::unique_ptr<class Service> service) {
    class Service* raw = service.get();
    services_.emplace_back(type, std::move(service));
    if (raw->hasFixedStep()) {
        fixedServices_.push_back(raw);
        std::stable_sort(fixedServices_.begin(), fixedServices_.end(),
                         [](auto* a, auto* b) { return a->fixedOrder() < b->fixedOrder(); });
    }
}

// ---- the frame -------------------------------------------------------------------------------------

void Runtime::Frame(float dt) {
    PULPLINE_ASSERT(!inFrame_, "Runtime::Frame called from inside a frame");
    inFrame_ = true;
    g_current = this;
    // A broken clock (non-finite or negative) gives a frame of no time.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    time_.unscaledDeltaTime = dt;
    // A long stall is cut to the maximum frame time, the span the fixed steps can cover in one frame, so
    // Update sees the same time as physics and the rope.
    time_.deltaTime = std::min(dt * time_.timeScale, maxFrameTime());
    // Summed in double so long runs do not drift.
    scaledClock_ += time_.deltaTime;
    unscaledClock_ += dt;
    time_.time = static_cast<float>(scaledClock_);
    time_.unscaledTime = static_cast<float>(unscaledClock_);
    ++time_.frameCount;

    // 1. A load asked for last frame: old objects go, the new scene is built and awakened.
    scenes_.CarryOutPendingLoad(time_.time);
    // 2. Start before any Update, for everything that became active since the last frame.
    RunStarts();
    // 3. Input is fixed for the rest of the frame.
    input_.BeginFrame();
    if (inputSource_) inputSource_->Sample(input_, time_.frameCount, time_.time);
    // 4. Physics and rope catch up with the frame clock.
    RunFixedSteps(time_.deltaTime);
    // 5. Per-frame behaviour.
    ForEachLive(1, [](Component* c) { c->Update(); });
    // 6. Delays: timed calls, then frame tasks, so both see this frame's Update results.
    RunTimedCalls();
    scheduler_.Step(scaledClock_);
    // 7. Followers (cameras) after everything moved.
    ForEachLive(2, [](Component* c) { c->LateUpdate(); });
    // 8. Draw, then destroy what was destroyed this frame.
    if (renderHook_) renderHook_();
    FlushDestroys();
    inFrame_ = false;
}

void Runtime::RunStarts() {
    // Components made active during a Start get their Start in the same frame.
    while (!pendingStart_.empty()) {
        startBatch_.swap(pendingStart_);
        pendingStart_.clear();
        // Ids are unique, so a plain sort gives creation order (stable_sort would allocate a buffer).
        std::sort(startBatch_.begin(), startBatch_.end(),
                  [](const Ref<Component>& a, const Ref<Component>& b) {
                      const uint32_t ia = a ? a->GetInstanceID() : 0, ib = b ? b->GetInstanceID() : 0;
                      return ia < ib;
                  });
        for (Ref<Component>& ref : startBatch_) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->enableCalled_ || !c->isActiveAndEnabled() || c->destroying_) continue;
            c->started_ = true;
            c->Start();
        }
        startBatch_.clear();
    }
}

float Runtime::maxFrameTime() const {
    const float step = time_.fixedDeltaTime;
    if (step <= 0.0f || config_.maxFixedStepsPerFrame <= 0) return std::numeric_limits<float>::infinity();
    return step * static_cast<float>(config_.maxFixedStepsPerFrame);
}

void Runtime::RunFixedSteps(float scaledDt) {
    const float step = time_.fixedDeltaTime;
    if (step <= 0.0f) return;
    fixedAccumulator_ += scaledDt;
    int steps = 0;
    // A small tolerance keeps 1/60 s frames from losing a step to rounding.
    while (fixedAccumulator_ + step * 1e-4f >= step) {
        if (steps == config_.maxFixedStepsPerFrame) {
            fixedAccumulator_ = std::fmod(fixedAccumulator_, step);
            break;
        }
        fixedAccumulator_ -= step;
        ++steps;
        time_.inFixedStep = true;
        ForEachLive(0, [](Component* c) { c->FixedUpdate(); });
        for (class Service* s : fixedServices_) s->FixedStep(step);
        time_.fixedTime += step;
        time_.inFixedStep = false;
    }
    if (fixedAccumulator_ < 0.0f) fixedAccumulator_ = 0.0f;
    time_.fixedStepBlend = std::clamp(fixedAccumulator_ / step, 0.0f, 1.0f);
}

template <class Fn>
void Runtime::ForEachLive(int hookIndex, Fn&& fn) {
    HookList& list = hookLists_[hookIndex];
    // Components added during the phase join at the next phase.
    const size_t count = list.items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        // Only a switched-on component (OnEnable ran, OnDisable has not) gets a per-frame call.
        if (!c || !c->started_ || !c->enableCalled_ || !c->enabled_ || c->destroying_) continue;
        if (!c->gameObject_->activeInHierarchy_) continue;
        fn(c);
    }
}

void Runtime::Quit() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->awoken_ && !c->destroying_) c->OnApplicationQuit();
    }
    quitRequested_ = true;
}

void Runtime::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    // Handlers may add components; those made now were not around for the change.
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->awoken_ && !c->destroying_) c->OnApplicationPause(paused);
    }
}

// ---- timed calls -----------------------------------------------------------------------------------

void Runtime::AddTimedCall(Component* owner, const std::string& name, float seconds,
                           std::function<void()> fn) {
    timedCalls_.push_back({Ref<Component>(owner), owner, name, scaledClock_ + std::max(0.0f, seconds),
                           timedCallOrder_++, time_.frameCount, std::move(fn), false});
}

void Runtime::CancelTimedCalls(const Component* owner, const std::string* name) {
    for (TimedCall& t : timedCalls_)
        if (t.ownerKey == owner && (!name || t.name == *name)) t.cancelled = true;
}

bool Runtime::HasTimedCall(const Component* owner, const std::string& name) const {
    for (const TimedCall& t : timedCalls_)
        if (t.ownerKey == owner && !t.cancelled && t.name == name && t.owner) return true;
    return false;
}

void Runtime::RunTimedCalls() {
    const double now = scaledClock_;
    const int frame = time_.frameCount;
    const size_t count = timedCalls_.size();
    for (size_t i = 0; i < count; ++i) {
        // A call asked for during this frame (Start, a fixed step, Update) waits for a later one, even
        // with no delay.
        if (timedCalls_[i].cancelled || timedCalls_[i].frame == frame || timedCalls_[i].due > now + 1e-6)
            continue;
        timedCalls_[i].cancelled = true;
        if (!timedCalls_[i].owner) continue;  // died with its component
        std::function<void()> fn = std::move(timedCalls_[i].fn);
        if (fn) fn();
    }
    std::erase_if(timedCalls_, [](const TimedCall& t) { return t.cancelled || !t.owner; });
}

// ---- destruction -----------------------------------------------------------------------------------

void Runtime::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back({Ref<GameObject>(object), scaledClock_ + delaySeconds});
        return;
    }
    if (object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.push_back(Ref<Object>(object));
}

void Runtime::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    destroyQueue_.push_back(Ref<Object>(component));
}

void Runtime::RunDestroyCallbacks(GameObject* g) {
    // Children first, then this object's components in reverse. An OnDestroy that destroys an
    // ancestor at once takes this object with it: stop then.
    Ref<GameObject> self(g);
    for (size_t i = g->transform()->childCount(); i-- > 0;) {
        if (Transform* child = g->transform()->GetChild(static_cast<int>(i)))
            RunDestroyCallbacks(child->gameObject());
        if (!self) return;
    }
    for (size_t i = g->componentCount(); i-- > 0;) {
        if (i >= g->componentCount()) continue;
        Component* c = g->componentAt(i);
        if (!c) continue;
        c->OnDestroyIfAwoken();
        if (!self) return;
    }
}

void Runtime::DestroyImmediate(GameObject* object) {
    if (!object) return;
    Ref<GameObject> self(object);
    if (object->live()) {
        using Teardown = GameObject::Teardown;
        // Already in the OnDestroy phase of an outer call, which deletes it; nothing leaves that phase.
        if (object->teardown_ == Teardown::Destroying) return;
        object->destroyTarget_ = true;
        object->BeginTeardown();
        // Everything is switched off (whether or not it reads active: a deactivation may be under way),
        // then everything awoken gets OnDestroy. What callbacks add to the tree meanwhile comes alive
        // as usual and goes through both steps too, so repeat until nothing is left to do.
        do {
            while (object->HasUnretired()) {
                object->Retire();
                if (!self) return;
            }
            object->MarkDestroying();
            RunDestroyCallbacks(object);
            if (!self) return;
        } while (object->HasUnretired() || object->HasOnDestroyDue());
    }
    std::unique_ptr<GameObject> owned;
    if (object->parent_)
        owned = object->parent_->DetachChild(object);
    else if (object->scene_)
        owned = object->scene_->TakeRoot(object);
    if (!owned) Log::Error("DestroyImmediate on an object nobody owns: " + object->name());
    // `owned` deletes the tree here; every Ref to it reads empty from now on.
}

void Runtime::DestroyImmediate(Component* component) {
    if (!component || component->destroying_) return;
    GameObject* g = component->gameObject_;
    if (!g || component == g->transform()) {
        if (g) Log::Error("A Transform cannot be destroyed; destroy its GameObject instead.");
        return;
    }
    component->destroying_ = true;
    Ref<Component> alive(component);
    if (component->enableCalled_) {
        component->enableCalled_ = false;
        component->OnDisable();
    }
    // Its OnDisable may have destroyed its object, whose teardown then gave it OnDestroy (once).
    if (alive) component->OnDestroyIfAwoken();
    if (!alive) return;
    if (component->ownedTasks_ > 0) scheduler_.KillOwnedBy(component);
    for (auto& slot : g->components_) {
        if (slot.get() == component) {
            slot.reset();
            break;
        }
    }
    if (g->live())
        MarkForCompaction(g);
    else
        g->CompactComponents();
}

void Runtime::MarkForCompaction(GameObject* object) {
    if (object->needsCompact_) return;
    object->needsCompact_ = true;
    compactQueue_.push_back(Ref<GameObject>(object));
}

void Runtime::FlushDestroys() {
    for (DelayedDestroy& d : delayedDestroys_)
        if (d.object && d.due <= scaledClock_ + 1e-6) Destroy(d.object.get());
    std::erase_if(delayedDestroys_,
                  [&](const DelayedDestroy& d) { return !d.object || d.object->destroyQueued_; });

    // OnDestroy may destroy more; keep going until the queue is empty.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* o = destroyQueue_[i].object();
        if (!o) continue;
        if (auto* g = dynamic_cast<GameObject*>(o))
            DestroyImmediate(g);
        else if (auto* c = dynamic_cast<Component*>(o))
            DestroyImmediate(c);
    }
    destroyQueue_.clear();

    for (Ref<GameObject>& g : compactQueue_)
        if (g) g->CompactComponents();
    compactQueue_.clear();
    if (componentHoles_) CompactComponentList();
    CompactHookLists();
}

// ---- component bookkeeping -------------------------------------------------------------------------

void Runtime::RegisterComponent(Component* c) {
    if (c->runtimeSlot_ >= 0) return;
    c->runtimeSlot_ = static_cast<int>(components_.size());
    components_.push_back(c);
    c->hooks_ &= ~c->HooksLeftToBase();
    static constexpr uint8_t kBits[3] = {Component::kFixedUpdate, Component::kUpdate, Component::kLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if (!(c->hooks_ & kBits[k])) continue;  // not overridden: nothing to call
        c->hookSlots_[k] = static_cast<int>(hookLists_[k].items.size());
        hookLists_[k].items.push_back(c);
    }
    ++liveComponents_;
}

void Runtime::UnregisterComponent(Component* c) {
    if (c->runtimeSlot_ < 0) return;
    if (c->runtimeSlot_ < static_cast<int>(components_.size()) && components_[c->runtimeSlot_] == c) {
        components_[c->runtimeSlot_] = nullptr;
        componentHoles_ = true;
        --liveComponents_;
    }
    c->runtimeSlot_ = -1;
    for (int k = 0; k < 3; ++k) {
        const int slot = c->hookSlots_[k];
        if (slot >= 0 && slot < static_cast<int>(hookLists_[k].items.size()) &&
            hookLists_[k].items[slot] == c) {
            hookLists_[k].items[slot] = nullptr;
            hookLists_[k].holes = true;
        }
        c->hookSlots_[k] = -1;
    }
}

void Runtime::QueueStart(Component* c) {
    c->startQueued_ = true;
    pendingStart_.push_back(Ref<Component>(c));
}

void Runtime::CompactComponentList() {
    size_t out = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c) continue;
        c->runtimeSlot_ = static_cast<int>(out);
        components_[out++] = c;
    }
    components_.resize(out);
    componentHoles_ = false;
}

void Runtime::CompactHookLists() {
    for (int k = 0; k < 3; ++k) {
        HookList& list = hookLists_[k];
        if (!list.holes) continue;
        size_t out = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            c->hookSlots_[k] = static_cast<int>(out);
            list.items[out++] = c;
        }
        list.items.resize(out);
        list.holes = false;
    }
}

// ---- shortcuts -------------------------------------------------------------------------------------

void Destroy(GameObject* object, float delaySeconds) { Runtime::Current()->Destroy(object, delaySeconds); }
void Destroy(Component* component) { Runtime::Current()->Destroy(component); }
void DestroyImmediate(GameObject* object) { Runtime::Current()->DestroyImmediate(object); }
void DestroyImmediate(Component* component) { Runtime::Current()->DestroyImmediate(component); }

// ---- Time ------------------------------------------------------------------------------------------

static TimeState& T() { return Runtime::Current()->time(); }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = std::max(0.0001f, seconds); }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) {
    if (std::isinf(scale)) return;  // no span of time can be scaled by it
    T().timeScale = std::max(0.0f, scale);
}
float Time::maximumDeltaTime() { return Runtime::Current()->maxFrameTime(); }
float Time::time() { return T().time; }
double Time::timeAsDouble() { return Runtime::Current()->scaledClock(); }
float Time::unscaledTime() { return T().unscaledTime; }
float Time::timeSinceLevelLoad() {
    const auto& loads = Runtime::Current()->scenes().loads();
    return T().time - (loads.empty() ? 0.0f : loads.back().at);
}
int Time::frameCount() { return T().frameCount; }
float Time::fixedStepBlend() { return T().fixedStepBlend; }

}  // namespace pulpline
