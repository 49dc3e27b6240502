// Runtime: owns the loaded scenes and runs the frame. One Runtime is live at a time
// (Runtime::Current()); tests make their own. Runtime::Frame(dt) is the whole frame, in order:
//   1. carry out a scene load asked for in the previous frame
//   2. Start for components waiting for it, in creation order
//   3. sample input
//   4. fixed steps catching up with the frame clock: FixedUpdate, then each service's FixedStep
//      (rigid bodies with trigger calls, then the rope solver and its contact event)
//   5. Update
//   6. timed calls that are due (asked for in an earlier frame), then frame tasks
//   7. LateUpdate
//   8. render hook (headless: none), then deferred destroys
// docs/frame.md explains why each phase stands where it does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"
#include "engine/tasks/scheduler.h"

namespace pulpline {

class Component;
class GameObject;
class Prefs;

// An engine system that lives as long as the runtime (physics world, rope solver, registries).
class Service {
  public:
    virtual ~Service() = default;
    // Called in every fixed step after FixedUpdate, in ascending fixedOrder().
    virtual void FixedStep(float /*dt*/) {}
    virtual int fixedOrder() const { return 0; }
    virtual bool hasFixedStep() const { return false; }
};

struct RuntimeConfig {
    float fixedDeltaTime = 0.02f;  // seconds
    // Catch-up cap, no spiral after a stall. It also sets the maximum frame time: a frame's scaled time
    // is cut to maxFixedStepsPerFrame x fixedDeltaTime (0.5 s by default) for Update and physics alike.
    int maxFixedStepsPerFrame = 25;
    uint64_t seed = 1;       // seeds Random, all 64 bits
    int screenWidth = 1080;  // pixels
    int screenHeight = 1920;
};

class Runtime {
  public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();
    // Makes `runtime` the live one and returns the one that was, switching every RuntimeLocal over to
    // it; for a runtime run in slices inside another's frame (NestedRuntime).
    static Runtime* Swap(Runtime* runtime);

    // One frame of `dt` seconds of unscaled time.
    void Frame(float dt);
    // Application quit: OnApplicationQuit on every live component, then quitRequested() is true.
    void Quit();
    // The fixed clock's next step comes a whole step from now: the physics of what begins now (a
    // level's play) then does not depend on how many frames went before it.
    void RestartFixedClock() { fixedAccumulator_ = 0.0f; }
    bool quitRequested() const { return quitRequested_; }
    // The platform hid the game or showed it again: OnApplicationPause on every live component when
    // the state changes.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return applicationPaused_; }

    TimeState& time() { return time_; }
    // Scaled seconds since start, summed in double: timed calls, delayed destroys and task waits are
    // due against it, so when they fire does not depend on how long the run has been going.
    double scaledClock() const { return scaledClock_; }
    SceneManager& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    Prefs& prefs() { return *prefs_; }
    void SetPrefs(std::unique_ptr<Prefs> prefs);
    InputState& input() { return input_; }
    void SetInputSource(InputSource* source) { inputSource_ = source; }
    InputSource* inputSource() const { return inputSource_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);
    void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }
    const RuntimeConfig& config() const { return config_; }
    // The longest scaled frame time a frame is given, seconds: what the fixed steps can cover in one
    // frame (maxFixedStepsPerFrame x fixedDeltaTime); unbounded when there are no fixed steps.
    float maxFrameTime() const;

    // One instance of T per runtime, made on first use.
    template <class T>
    T& Service() {
        for (auto& [type, service] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T&>(*service);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AddService(std::type_index(typeid(T)), std::move(owned));
        return ref;
    }
    template <class T>
    T* FindService() {
        for (auto& [type, service] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
        return nullptr;
    }

    // Deferred destruction (end of frame) and immediate destruction.
    void Destroy(GameObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);

    // Timed calls (Component::Invoke).
    void AddTimedCall(Component* owner, const std::string& name, float seconds, std::function<void()> fn);
    void CancelTimedCalls(const Component* owner, const std::string* name);
    bool HasTimedCall(const Component* owner, const std::string& name) const;

    // Bookkeeping used by GameObject and Component.
    void RegisterComponent(Component* component);
    void UnregisterComponent(Component* component);
    void QueueStart(Component* component);
    void MarkForCompaction(GameObject* object);
    size_t liveComponentCount() const { return liveComponents_; }

  private:
    void AddService(std::type_index type, std::unique_ptr<class Service> service);
    void RunStarts();
    void RunFixedSteps(float dt);
    template <class Fn>
    void ForEachLive(int hookIndex, Fn&& fn);
    void RunTimedCalls();
    void FlushDestroys();
    void CompactComponentList();
    void CompactHookLists();
    static void RunDestroyCallbacks(GameObject* g);

    struct TimedCall {
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        std::string name;
        double due = 0.0;
        uint64_t order = 0;
        int frame = 0;  // the frame it was asked for in; it runs in a later one
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due = 0.0;
    };

    RuntimeConfig config_;
    Runtime* previous_ = nullptr;
    TimeState time_;
    SceneManager scenes_;
    Scheduler scheduler_;
    std::unique_ptr<Prefs> prefs_;
    InputState input_;
    InputSource* inputSource_ = nullptr;
    int screenWidth_, screenHeight_;
    std::function<void()> renderHook_;
    std::vector<std::pair<std::type_index, std::unique_ptr<class Service>>> services_;
    std::vector<class Service*> fixedServices_;

    std::vector<Component*> components_;  // creation order; null where destroyed
    // Per hook (FixedUpdate, Update, LateUpdate): the components that override it, in creation order.
    struct HookList {
        std::vector<Component*> items;
        bool holes = false;
    };
    HookList hookLists_[3];
    size_t liveComponents_ = 0;
    bool componentHoles_ = false;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startBatch_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<GameObject>> compactQueue_;
    std::vector<TimedCall> timedCalls_;
    uint64_t timedCallOrder_ = 0;
    std::vector<DelayedDestroy> delayedDestroys_;
    float fixedAccumulator_ = 0.0f;
    double scaledClock_ = 0.0, unscaledClock_ = 0.0;
    bool quitRequested_ = false;
    bool inFrame_ = false;  // a frame runs: a component must not run another inside it
    bool applicationPaused_ = false;
};

// Shortcuts on the live runtime, named as the game uses them.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject* object, float delaySeconds = 0.0f);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
template <class T>
T* FindObjectOfType() {
    return Runtime::Current()->scenes().FindObjectOfType<T>();
}

}  // namespace pulpline

#include "engine/object/instantiate.h"
