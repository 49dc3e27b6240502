/*
 * Drives the runtime one frame at a time and checks what its clocks, fixed steps, scene loads and
 * timed calls do in between. Tests that loop over inputs build a local Runtime on each pass, so
 * clocks and step counts start afresh and objects created after it are run by its frames; the
 * others go through the fixture's runtime with Step and Simulate. Time's static readings are
 * compared before and after a frame, so the order of reading, stepping and checking matters
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/recorder.h"

namespace pulpline::test {
namespace {

using J = std::vector<std::string>;

class RuntimeFrameTest : public RuntimeTest {};

TEST_F(RuntimeFrameTest, FixedStepsCatchUpWithTheFrameClock) {
    struct Row {
        float frameTime;
        int frames;
        int expectedSteps;
    };
    // Each row covers one second, 60 * 1/60 or 100 * 0.01, so at 0.02 s a step each expects 50
    // steps however the time is sliced.
    for (Row row :
         {Row{1.0f / 60.0f, 60, 50}, Row{1.0f / 30.0f, 30, 50}, Row{0.02f, 50, 50}, Row{0.01f, 100, 50}}) {
        Runtime local;
        auto* r = GameObject::Create("r")->AddComponent<Recorder>();
        for (int i = 0; i < row.frames; ++i) local.Frame(row.frameTime);
        // The first frame starts the recorder; its fixed steps come before Start, so allow one frame's worth.
        EXPECT_NEAR(r->fixedUpdates, row.expectedSteps, std::ceil(row.frameTime / 0.02f)) << row.frameTime;
        // The fixed clock may trail the frame clock by up to one step of 0.02 s; the extra 0.001
        // absorbs rounding.
        EXPECT_NEAR(local.time().fixedTime, row.frameTime * row.frames, 0.021f);
    }
}

TEST_F(RuntimeFrameTest, CatchUpIsCappedAfterAStall) {
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    // Gets the recorder's first frame over with, so that the difference below counts the stall
    // alone.
    Step();
    const int before = r->fixedUpdates;
    rt.Frame(5.0f);  // a five-second stall
    EXPECT_EQ(r->fixedUpdates - before, rt.config().maxFixedStepsPerFrame);
    Step();
    // Time beyond the cap has to be dropped: a backlog carried over would run another batch of
    // steps in this ordinary frame instead of at most one.
    EXPECT_LE(r->fixedUpdates - before, rt.config().maxFixedStepsPerFrame + 1);
}

TEST_F(RuntimeFrameTest, NonFiniteOrNegativeFrameTimesCountAsZero) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        Runtime local;
        auto* r = GameObject::Create("r")->AddComponent<Recorder>();
        local.Frame(0.02f);
        const float before = Time::time();
        local.Frame(bad);
        EXPECT_EQ(Time::deltaTime(), 0.0f);
        // Exact equality also catches a clock turned NaN, since NaN equals nothing.
        EXPECT_EQ(Time::time(), before);
        // The fixed clock goes on as before.
        const int fixed = r->fixedUpdates;
        for (int i = 0; i < 10; ++i) local.Frame(0.02f);
        // Ten frames of exactly one step each: a bad value left in the accumulated time would show
        // as missing or surplus steps.
        EXPECT_EQ(r->fixedUpdates - fixed, 10);
        EXPECT_NEAR(Time::time(), before + 0.2f, 1e-4f);
    }
}

TEST_F(RuntimeFrameTest, UpdateSeesAStallCutToWhatTheFixedStepsCovered) {
    struct Probe : Cloneable<Probe> {
        int fixedSteps = 0;
        float seen = 0.0f;
        void FixedUpdate() override { ++fixedSteps; }
        void Update() override { seen = Time::deltaTime(); }
    };
    for (float scale : {1.0f, 0.5f, 3.0f}) {
        SCOPED_TRACE(scale);
        Runtime local;
        auto* p = GameObject::Create("p")->AddComponent<Probe>();
        local.Frame(0.02f);
        Time::SetTimeScale(scale);
        const float before = Time::time();
        // Forgets the steps of the opening frame, leaving only those of the stalled one.
        p->fixedSteps = 0;
        local.Frame(5.0f);  // a five-second stall
        const float covered = static_cast<float>(p->fixedSteps) * Time::fixedDeltaTime();
        EXPECT_LE(p->fixedSteps, local.config().maxFixedStepsPerFrame);
        EXPECT_NEAR(p->seen, covered, Time::fixedDeltaTime());
        // The limit applies after scaling: the stall is worth 5, 2.5 or 15 scaled seconds, and
        // each is cut to the same 0.5.
        EXPECT_EQ(p->seen, Time::maximumDeltaTime());
        EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.5f);  // 25 steps of 0.02 s
        EXPECT_NEAR(Time::time() - before, p->seen, 1e-4f);
    }
}

TEST_F(RuntimeFrameTest, ADelayAskedForDuringAFrameRunsInALaterFrame) {
    struct Asks : Cloneable<Asks> {
        std::string in;
        int askedAt = -1, ranAt = -1;
        void Start() override { Ask("Start"); }
        void FixedUpdate() override { Ask("FixedUpdate"); }
        void Update() override { Ask("Update"); }
        void Ask(const char* hook) {
            // Only the first call of the chosen hook asks; later frames call it again and would
            // otherwise overwrite askedAt.
            if (in != hook || askedAt >= 0) return;
            askedAt = Time::frameCount();
            // With no delay the call is due at once, so only the rule under test keeps it out of
            // the current frame.
            Invoke("Now", 0.0f, [this] { ranAt = Time::frameCount(); });
        }
    };
    for (const char* hook : {"Start", "FixedUpdate", "Update"}) {
        SCOPED_TRACE(hook);
        auto* a = GameObject::Create("a")->AddComponent<Asks>();
        a->in = hook;
        Step(3, 0.02f);
        ASSERT_GE(a->askedAt, 1);
        EXPECT_EQ(a->ranAt, a->askedAt + 1);
    }
}

TEST_F(RuntimeFrameTest, TimeScaleScalesFrameTime) {
    Time::SetTimeScale(0.5f);
    // Sixty default frames make one unscaled second, hence half a second of scaled time.
    Step(60);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
}

TEST_F(RuntimeFrameTest, SceneLoadIsDeferredAndKeepsKeptAliveObjects) {
    GameObject* kept = nullptr;
    Ref<GameObject> dropped;
    rt.scenes().Register(0, [&] {
        kept = GameObject::Create("session");
        AddRecorder(kept, "session");
        rt.scenes().KeepAlive(kept);
        dropped = GameObject::Create("scene0 only");
    });
    rt.scenes().Register(1, [&] { AddRecorder(GameObject::Create("main"), "main"); });
    rt.scenes().LoadScene(0);
    // LoadScene only queues the request; the number stays at -1 until a frame carries it out.
    EXPECT_EQ(rt.scenes().activeSceneNumber(), -1);
    Step();
    EXPECT_EQ(rt.scenes().activeSceneNumber(), 0);
    rt.scenes().LoadScene(1);
    EXPECT_TRUE(dropped);
    Step();
    EXPECT_FALSE(dropped);
    EXPECT_EQ(rt.scenes().activeSceneNumber(), 1);
    ASSERT_TRUE(Ref<GameObject>(kept));
    // The kept-alive session has a recorder too, yet the lookup returns the one in the newly
    // loaded scene.
    EXPECT_EQ(FindObjectOfType<Recorder>()->tag, "main");
    ASSERT_EQ(rt.scenes().loads().size(), 2u);
    EXPECT_EQ(rt.scenes().loads()[1].scene, 1);
}

TEST_F(RuntimeFrameTest, FindObjectOfTypeSkipsInactiveObjects) {
    GameObject* a = GameObject::Create("a");
    AddRecorder(a, "a");
    a->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    AddRecorder(GameObject::Create("b"), "b");
    EXPECT_EQ(FindObjectOfType<Recorder>()->tag, "b");
}

TEST_F(RuntimeFrameTest, TimedCallsRunWhenDueAndCanBeCancelled) {
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    int fired = 0, cancelled = 0;
    r->Invoke("Fire", 0.5f, [&] { ++fired; });
    // Due at the same moment as the other call, so cancelling by name must remove this one and
    // leave its twin.
    r->Invoke("Skip", 0.5f, [&] { ++cancelled; });
    EXPECT_TRUE(r->IsInvoking("Skip"));
    r->CancelInvoke("Skip");
    EXPECT_FALSE(r->IsInvoking("Skip"));
    Simulate(0.45f);
    EXPECT_EQ(fired, 0);
    Simulate(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    // Twice the original delay passes again without a second firing: the call does not repeat.
    Simulate(1.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(RuntimeFrameTest, TimedCallsDieWithTheirComponent) {
    GameObject* g = GameObject::Create("g");
    auto* r = g->AddComponent<Recorder>();
    int fired = 0;
    r->Invoke("Fire", 0.1f, [&] { ++fired; });
    Destroy(g);
    // Runs well past the 0.1 s delay, so a call that outlived its component would have fired by
    // now.
    Simulate(0.5f);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace pulpline::test
