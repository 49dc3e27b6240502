/*
 * Builds small object trees, triggers changes such as SetActive or Destroy, runs frames with Step,
 * and compares the resulting callbacks, update counts and surviving references with what is
 * expected. Recorder components write their hooks to a shared journal; taking it also empties it,
 * so each comparison covers what happened since the last take, and a bare TakeJournal drops setup
 * entries. Helper components defined here act from inside their own hooks, which puts the change
 * in the middle of the engine's walk over children or components. Ref handles then show what
 * outlived it.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/tasks/scheduler.h"
#include "support/recorder.h"
#include "tests/engine/object/lifecycle_ledger.h"

namespace pulpline::test {
namespace {

using J = std::vector<std::string>;

class LifecycleTest : public RuntimeTest {};

TEST_F(LifecycleTest, ActiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
    GameObject* g = GameObject::Create("g");
    Recorder* r = g->AddComponent<Recorder>();
    r->tag = "a";  // Awake already ran with the default tag
    EXPECT_EQ(TakeJournal(), (J{"r:Awake", "r:OnEnable"}));
    Step();
    EXPECT_EQ(TakeJournal(), (J{"a:Start", "a:Update"}));
    EXPECT_EQ(r->updates, 1);
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivationOnly) {
    GameObject* g = GameObject::Create("g");
    g->SetActive(false);
    Recorder* r = AddRecorder(g, "r");
    // Three frames pass while the object is inactive, and neither Awake nor a single update may
    // come out of them.
    Step(3);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(r->updates, 0);

    g->SetActive(true);
    Step();
    g->SetActive(false);
    g->SetActive(true);
    // This frame adds nothing to the journal: Start does not run twice, and a repeated Update
    // shows in the updates count, not as an entry.
    Step();
    EXPECT_EQ(TakeJournal(),
              (J{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:OnDisable", "r:OnEnable"}));
}

TEST_F(LifecycleTest, ActivationRunsParentBeforeChildrenAndTeardownInReverse) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->transform());
    // Switched off before the recorders are added, so their Awake calls wait and all four entries
    // come from the one SetActive(true).
    parent->SetActive(false);
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    parent->SetActive(true);
    EXPECT_EQ(TakeJournal(), (J{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(TakeJournal(), (J{"c:OnDisable", "p:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching the parent off leaves the child's own flag alone, which is what lets the child
    // come back with its parent.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, ChildLeavingDuringItsParentsActivationSkipsNoSibling) {
    // An effect that unparents itself on Awake, or a piece that removes itself at once.
    struct Leaves : Cloneable<Leaves> {
        bool destroy = false;
        // Runs while the parent's SetActive is walking its children, and both branches take this
        // child out of that list. A plain index walk would then find "b" in the slot just visited
        // and step over it.
        void Awake() override {
            if (destroy)
                DestroyImmediate(gameObject());
            else
                transform()->SetParent(nullptr);
        }
    };
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "unparented");
        GameObject* parent = GameObject::Create("p");
        parent->SetActive(false);
        GameObject* first = GameObject::Create("first", parent->transform());
        first->AddComponent<Leaves>()->destroy = destroy;
        AddRecorder(GameObject::Create("b", parent->transform()), "b");
        AddRecorder(GameObject::Create("c", parent->transform()), "c");
        TakeJournal();
        parent->SetActive(true);
        EXPECT_EQ(TakeJournal(), (J{"b:Awake", "b:OnEnable", "c:Awake", "c:OnEnable"}));
        // Three children were added and one left, whichever way it went.
        EXPECT_EQ(parent->transform()->childCount(), 2);
        DestroyImmediate(parent);
    }
}

TEST_F(LifecycleTest, ObjectMovedToAnActiveParentWhileBeingSwitchedOffStaysConsistent) {
    // Goes back under its pool as soon as its level is switched off.
    struct BackToPool : Cloneable<BackToPool> {
        Ref<Transform> pool;
        void OnDisable() override { transform()->SetParent(pool.get()); }
    };
    GameObject* pool = GameObject::Create("pool");
    GameObject* level = GameObject::Create("level");
    GameObject* element = GameObject::Create("element", level->transform());
    Recorder* first = AddRecorder(element, "first");
    // The mover sits between the two recorders. Components are switched off from the last to the
    // first, so when the move happens "last" has already had its OnDisable and "first" has not.
    element->AddComponent<BackToPool>()->pool = pool->transform();
    AddRecorder(element, "last");
    Step();
    TakeJournal();
    level->SetActive(false);
    ASSERT_TRUE(element->activeInHierarchy());
    // Switched off from the back, switched on again by the move; the first never saw the switch-off.
    EXPECT_EQ(TakeJournal(), (J{"last:OnDisable", "last:OnEnable"}));
    Step();
    // One update before the switch-off and one after it: "first" stayed on throughout.
    EXPECT_EQ(first->updates, 2);
    // The mover runs again here, but the element's own flag is now off, so being under an active
    // pool does not switch it back on. Each recorder gets exactly one OnDisable.
    element->SetActive(false);
    EXPECT_EQ(TakeJournal(), (J{"last:OnDisable", "first:OnDisable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoEnableOrStart) {
    GameObject* g = GameObject::Create("g");
    g->SetActive(false);
    Recorder* r = AddRecorder(g, "r");
    r->set_enabled(false);
    g->SetActive(true);
    Step(2);
    // Awake follows the object becoming active, not the component's enabled flag; OnEnable and
    // Start need both.
    EXPECT_EQ(TakeJournal(), (J{"r:Awake"}));
    r->set_enabled(true);
    Step();
    EXPECT_EQ(TakeJournal(), (J{"r:OnEnable", "r:Start", "r:Update"}));
}

// Enables a sibling component from its own Awake, as a manager switching on a helper would.
struct EnablesInAwake : Cloneable<EnablesInAwake> {
    Ref<Recorder> target;
    void Awake() override {
        Journal().push_back("enabler:Awake");
        if (target) target->set_enabled(true);
    }
};

TEST_F(LifecycleTest, ComponentEnabledBeforeItsOwnAwakeStillAwakesFirst) {
    // In a template both components and the reference between them can be set up before any Awake
    // runs. The journal therefore begins with Instantiate.
    auto tmpl = GameObject::CreateTemplate("t");
    auto* enabler = tmpl->AddComponent<EnablesInAwake>();
    Recorder* later = AddRecorder(tmpl.get(), "later");
    later->set_enabled(false);
    // The clone's reference has to lead to the clone's own recorder, not to this one in the
    // template; otherwise the cloned recorder would stay disabled and "later:OnEnable" would be
    // missing.
    enabler->target = later;
    GameObject* clone = Instantiate(*tmpl);
    // The enabler comes first in component order, so it enables "later" before the walk has
    // reached it. That call has to bring Awake forward, and the walk must not repeat it
    // afterwards.
    EXPECT_EQ(TakeJournal(), (J{"enabler:Awake", "later:Awake", "later:OnEnable"}));
    Step();
    EXPECT_EQ(TakeJournal(), (J{"later:Start", "later:Update"}));
    clone->SetActive(false);
    clone->SetActive(true);
    EXPECT_EQ(TakeJournal(), (J{"later:OnDisable", "later:OnEnable"}));  // Awake stays once
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* g = GameObject::Create("g");
    Recorder* r = AddRecorder(g, "r");
    // A Ref turns false once its target is gone, whereas the raw pointers g and r must not be used
    // after the destroying frame.
    Ref<GameObject> ref(g);
    Ref<Recorder> rref(r);
    Step();
    TakeJournal();
    Destroy(g);
    EXPECT_TRUE(ref);  // still there until the frame ends
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rref);
    EXPECT_EQ(TakeJournal(), (J{"r:OnDisable", "r:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyImmediateOfAComponentKeepsItsObject) {
    GameObject* g = GameObject::Create("g");
    Recorder* r = AddRecorder(g, "r");
    Ref<Recorder> ref(r);
    DestroyImmediate(r);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    // The component was destroyed before its first frame, so its pending Start must be dropped:
    // the list below has no "r:Start".
    Step();
    EXPECT_EQ(TakeJournal(), (J{"r:Awake", "r:OnEnable", "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentRemovingItselfInOnDisableLeavesItsObjectWorking) {
    struct GoneOnDisable : Cloneable<GoneOnDisable> {
        // Removes the component from its object while SetActive(false) is still going through that
        // object's components.
        void OnDisable() override { DestroyImmediate(this); }
    };
    GameObject* g = GameObject::Create("g");
    g->AddComponent<GoneOnDisable>();
    Recorder* r = AddRecorder(g, "r");
    TakeJournal();
    g->SetActive(false);
    EXPECT_EQ(g->GetComponent<GoneOnDisable>(), nullptr);
    g->SetActive(true);
    // No frame ran before the switch-off, so Start was still due and comes now, ahead of the one
    // Update.
    Step();
    EXPECT_EQ(TakeJournal(), (J{"r:OnDisable", "r:OnEnable", "r:Start", "r:Update"}));
    EXPECT_EQ(r->updates, 1);
}

TEST_F(LifecycleTest, DestroyingAtOnceFromInsideACallbackIsSafe) {
    // Destroys `victim` at once from the named callback.
    struct DestroysIn : Cloneable<DestroysIn> {
        std::string when;
        Ref<GameObject> victim;
        void Awake() override { Hit("Awake"); }
        void OnEnable() override { Hit("OnEnable"); }
        void OnDisable() override { Hit("OnDisable"); }
        void OnDestroy() override { Hit("OnDestroy"); }
        void Hit(const char* call) {
            // The victim is a Ref, so a hook that runs after it is gone does nothing.
            if (when == call && victim) DestroyImmediate(victim.get());
        }
    };
    struct Row {
        const char* when;
        bool victimIsParent;
        const char* trigger;
    };
    // The rows cover a child that destroys itself or its parent while a walk over them is under
    // way. In the last row the parent is destroyed again from within its own teardown, so the
    // inner call meets a half-finished outer one.
    for (Row row : {Row{"Awake", false, "activate parent"}, Row{"OnEnable", false, "activate parent"},
                    Row{"OnDisable", true, "deactivate parent"}, Row{"OnDisable", false, "deactivate parent"},
                    Row{"OnDestroy", true, "destroy child"}, Row{"OnDestroy", true, "destroy parent"}}) {
        SCOPED_TRACE(std::string(row.when) + (row.victimIsParent ? " kills parent on " : " kills self on ") +
                     row.trigger);
        GameObject* parent = GameObject::Create("p");
        AddRecorder(parent, "p");
        // For the activation rows the parent starts inactive, because AddComponent on an active
        // object would run Awake and OnEnable before when and victim are set.
        parent->SetActive(std::string(row.trigger) != "activate parent");
        GameObject* child = GameObject::Create("c", parent->transform());
        auto* d = child->AddComponent<DestroysIn>();
        d->when = row.when;
        d->victim = row.victimIsParent ? parent : child;
        AddRecorder(child, "c");
        // Gives the parent's walk another child to go on to after the victim has gone.
        GameObject::Create("sibling", parent->transform());
        Ref<GameObject> p(parent), c(child);
        const std::string trigger = row.trigger;
        if (trigger == "activate parent") parent->SetActive(true);
        if (trigger == "deactivate parent") parent->SetActive(false);
        if (trigger == "destroy child") DestroyImmediate(child);
        if (trigger == "destroy parent") DestroyImmediate(parent);
        EXPECT_FALSE(c);
        // The parent survives only if it was neither the victim nor the trigger's target. In the
        // first row the child kills itself during activation, so p stays true; in the third the
        // child's OnDisable kills the parent, so p is false.
        EXPECT_EQ(static_cast<bool>(p), !row.victimIsParent && trigger != "destroy parent");
        if (p) DestroyImmediate(p.get());
        Step();
    }
}

TEST_F(LifecycleTest, EnablingAComponentWhoseOnEnableDestroysItIsSafe) {
    struct GoneOnEnable : Cloneable<GoneOnEnable> {
        bool wholeObject = false;
        void OnEnable() override {
            if (wholeObject)
                DestroyImmediate(gameObject());
            else
                DestroyImmediate(this);
        }
    };
    for (bool wholeObject : {false, true}) {
        SCOPED_TRACE(wholeObject ? "its object" : "itself");
        GameObject* g = GameObject::Create("g");
        g->SetActive(false);
        auto* later = g->AddComponent<GoneOnEnable>();
        // Disabled before the object is activated, so that OnEnable comes from the later
        // set_enabled call and not from SetActive.
        later->set_enabled(false);
        later->wholeObject = wholeObject;
        g->SetActive(true);
        // Both handles are taken before the call below, since later and g may be dangling once it
        // returns.
        Ref<GoneOnEnable> ref(later);
        Ref<GameObject> object(g);
        // The component is destroyed while its own set_enabled is still running, so nothing in
        // that call may touch the component after OnEnable returns.
        later->set_enabled(true);
        EXPECT_FALSE(ref);
        EXPECT_EQ(static_cast<bool>(object), !wholeObject);
        Step();
        if (object) DestroyImmediate(object.get());
    }
}

TEST_F(LifecycleTest, DelayedDestroyWaitsItsSeconds) {
    GameObject* g = GameObject::Create("g");
    Ref<GameObject> ref(g);
    Destroy(g, 0.5f);
    // 0.4 s is short of the 0.5 s delay; the next call brings the total to 0.6 s, which is past
    // it.
    Simulate(0.4f);
    EXPECT_TRUE(ref);
    Simulate(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, NeverAwokenComponentGetsNoOnDestroy) {
    GameObject* g = GameObject::Create("g");
    // Switched off before the recorder is added, so Awake never runs and there is no OnDisable or
    // OnDestroy to pair with it.
    g->SetActive(false);
    AddRecorder(g, "r");
    Destroy(g);
    Step();
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Cloneable<Spawner> {
        Recorder* spawned = nullptr;
        void Update() override {
            // Spawns once only, so the second frame measures the first recorder and does not
            // replace it.
            if (!spawned) {
                spawned = GameObject::Create("s")->AddComponent<Recorder>();
                spawned->tag = "s";
            }
        }
    };
    auto* sp = GameObject::Create("g")->AddComponent<Spawner>();
    Step();
    ASSERT_NE(sp->spawned, nullptr);
    // The new object is active at once, yet the Update pass that was running when it was made must
    // not reach it.
    EXPECT_EQ(sp->spawned->updates, 0);
    Step();
    EXPECT_EQ(sp->spawned->updates, 1);
}

TEST_F(LifecycleTest, InstanceIdsAreUniqueAndNeverReused) {
    GameObject* a = GameObject::Create("a");
    const uint32_t ida = a->GetInstanceID();
    DestroyImmediate(a);
    GameObject* b = GameObject::Create("b");
    // Greater, not merely different: ids keep rising, so one that was freed cannot come back even
    // if the new object takes over the old memory.
    EXPECT_GT(b->GetInstanceID(), ida);
    EXPECT_NE(b->transform()->GetInstanceID(), b->GetInstanceID());
}

TEST_F(LifecycleTest, QuitCallsOnApplicationQuitOnEveryLiveComponent) {
    AddRecorder(GameObject::Create("a"), "a");
    GameObject* b = GameObject::Create("b");
    AddRecorder(b, "b");
    TakeJournal();
    // Calls the hook directly, without a frame, on components in the order they were made.
    rt.Quit();
    EXPECT_EQ(TakeJournal(), (J{"a:OnApplicationQuit", "b:OnApplicationQuit"}));
    EXPECT_TRUE(rt.quitRequested());
}

// Hooks that a type's Cloneable cannot see directly: declared in a base between Component and the
// clone type, or in a subclass of a cloned type that did not use Cloneable itself.
struct CountsUpdates : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
// Here the Update override sits above the clone type, in the base handed to Cloneable.
struct InheritsUpdate : Cloneable<InheritsUpdate, CountsUpdates> {};
struct NoHooks : Cloneable<NoHooks> {};
// Here the override sits below the clone type: Cloneable was given NoHooks, which has no Update of
// its own.
struct AddsUpdateWithoutCloneable : NoHooks {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST_F(LifecycleTest, HooksDeclaredOutsideTheCloneTypeAreStillCalled) {
    GameObject* g = GameObject::Create("g");
    // The lack of hooks in a plain NoHooks must not be taken to hold for the type derived from it,
    // which is added to the same object.
    g->AddComponent<NoHooks>();
    auto* inherited = g->AddComponent<InheritsUpdate>();
    auto* added = g->AddComponent<AddsUpdateWithoutCloneable>();
    Step(3);
    EXPECT_EQ(inherited->updates, 3);
    EXPECT_EQ(added->updates, 3);
    // The clone updates beside the original in the next frame, and the original must still get
    // just one call from it: 3 + 1 = 4.
    Instantiate(*g);
    Step();
    EXPECT_EQ(inherited->updates, 4);
}

// Overrides that call the base hook first, as many components do out of habit.
template <class Base>
struct CallsBaseHooks : Base {
    int fixed = 0, updates = 0, lates = 0;
    void FixedUpdate() override {
        // Names Component and not Base, so the call reaches the root hook even when Base is
        // NoHooks.
        Component::FixedUpdate();
        ++fixed;
    }
    void Update() override {
        Component::Update();
        ++updates;
    }
    void LateUpdate() override {
        Component::LateUpdate();
        ++lates;
    }
};
// The two types put the same overrides on either side of the clone type: above it here, below it
// in the next one.
struct CallsBaseThroughCloneable : Cloneable<CallsBaseThroughCloneable, CallsBaseHooks<Component>> {};
struct CallsBaseWithoutCloneable : CallsBaseHooks<NoHooks> {};

template <class T>
void ExpectEveryHookEveryFrame(Runtime& rt) {
    T* original = GameObject::Create("g")->AddComponent<T>();
    // The template keyword is needed because the expression depends on T; without it the < would
    // be read as less-than.
    T* clone = Instantiate(*original->gameObject())->template GetComponent<T>();
    // On failure this leaves only this function, so the caller still goes on to its next type.
    ASSERT_NE(clone, nullptr);
    // Each 0.02 s frame must bring exactly one FixedUpdate too, so all three counters end at 3 for
    // the original and the clone.
    for (int frame = 0; frame < 3; ++frame) rt.Frame(0.02f);
    for (T* c : {original, clone}) {
        EXPECT_EQ(c->fixed, 3);
        EXPECT_EQ(c->updates, 3);
        EXPECT_EQ(c->lates, 3);
    }
}

// Reaching the base hook must not count as proof that the type has no override, or the counters
// would stop after the first frame.
TEST_F(LifecycleTest, AnOverrideThatCallsTheBaseHookStaysSubscribed) {
    ExpectEveryHookEveryFrame<CallsBaseThroughCloneable>(rt);
    ExpectEveryHookEveryFrame<CallsBaseWithoutCloneable>(rt);
}

TEST_F(LifecycleTest, NothingUnderATemplateRuns) {
    // The counter is a parameter because a coroutine keeps its parameters in its own frame, while
    // captures live only as long as the lambda. It is raised before the first wait, so even one
    // resume would show.
    auto countFrames = [](int* n) -> Task {
        for (;;) {
            ++*n;
            co_await NextFrame{};
        }
    };
    for (const std::string way :
         {"a live object moved under it", "a task on its component", "a timed call on its component"}) {
        SCOPED_TRACE(way);
        // The totals are shared by every test in the program, so older faults are dropped before
        // each pass.
        Ledgers().faults.clear();
        auto tmpl = GameObject::CreateTemplate("t");
        Ledger* inside = tmpl->AddComponent<Ledger>();
        inside->tag = "template";
        GameObject* live = GameObject::Create("live");
        Ledger* outside = live->AddComponent<Ledger>();
        outside->tag = "live";
        const Ref<GameObject> liveRef(live);
        Step();
        LogCapture log;
        int runs = 0;
        if (way == "a live object moved under it") {
            live->transform()->SetParent(tmpl->transform());
            EXPECT_EQ(live->transform()->parent(), nullptr);  // refused: it stays in its scene
            EXPECT_EQ(log.Count(LogLevel::Error), 1);
        }
        if (way == "a task on its component") {
            // The task is refused outright: the returned handle is false and the body does not run
            // even as far as its first wait.
            EXPECT_FALSE(inside->StartTask(countFrames(&runs)));
        }
        // With no delay the call would be due at the next frame, so the three frames below give it
        // ample time to show up.
        if (way == "a timed call on its component") inside->Invoke("Run", 0.0f, [&] { ++runs; });
        // Read just before the frames, so that the later comparison proves the live object kept
        // running after the refused move.
        const int liveCalls = outside->frameCalls;
        Step(3);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(inside->awakes + inside->frameCalls, 0);
        EXPECT_GT(outside->frameCalls, liveCalls);
        EXPECT_EQ(tmpl->transform()->childCount(), 0);
        // Freed before the faults are read, because the Ledger destructor reports one if awakes
        // and destroys differ. Here both are 0.
        tmpl.reset();
        if (liveRef) DestroyImmediate(liveRef.get());
        EXPECT_EQ(Ledgers().faults, std::vector<std::string>{});
    }
}

TEST_F(LifecycleTest, OnlyOverridersAreVisitedAfterTheFirstFrame) {
    // None of these objects is given a component, so they must not disturb the one update and one
    // late update per frame that r gets.
    for (int i = 0; i < 10; ++i) GameObject::Create("plain");
    Recorder* r = AddRecorder(GameObject::Create("r"), "r");
    Step(5);
    EXPECT_EQ(r->updates, 5);
    EXPECT_EQ(r->lateUpdates, 5);
}

}  // namespace
}  // namespace pulpline::test
