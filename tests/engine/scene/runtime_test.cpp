/*
 * Drives a runtime frame by frame with chosen frame times and checks how its clocks, fixed steps,
 * timed calls, tasks and scene loads respond. Small components note what reaches them as counts or
 * frame numbers, which are then held against Time and the runtime's config. Where clocks must
 * start from zero a test builds its own runtime, and Time reads that one while it lives; the rest
 * use the fixture's. A scene load or timed call asked for between frames takes effect only inside
 * a later frame, so request, step and check must stay in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/tasks/scheduler.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

using J = std::vector<std::string>;

class RuntimeFrameTest : public RuntimeTest {};

// Each row covers one second, so 50 steps of 0.02 s are due however it is sliced: at 1/30 s a
// frame owes one or two steps, at 0.01 s one every other frame.
TEST_F(RuntimeFrameTest, FixedStepsCatchUpWithTheFrameClock) {
    struct Row {
        float frameTime;
        int frames;
        int expectedSteps;
    };
    for (Row row :
         {Row{1.0f / 60.0f, 60, 50}, Row{1.0f / 30.0f, 30, 50}, Row{0.02f, 50, 50}, Row{0.01f, 100, 50}}) {
        Runtime local;
        auto* r = GameObject::Create("r")->AddComponent<Recorder>();
        for (int i = 0; i < row.frames; ++i) local.Frame(row.frameTime);
        // The first frame starts the recorder; its fixed steps come before Start, so allow one frame's worth.
        EXPECT_NEAR(r->fixedUpdates, row.expectedSteps, std::ceil(row.frameTime / 0.02f)) << row.frameTime;
        // The fixed clock may trail the frame clock by less than one step, hence 0.02 plus a
        // little for rounding.
        EXPECT_NEAR(local.time().fixedTime, row.frameTime * row.frames, 0.021f);
    }
}

TEST_F(RuntimeFrameTest, CatchUpIsCappedAfterAStall) {
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    Step();
    const int before = r->fixedUpdates;
    rt.Frame(5.0f);  // a five-second stall
    EXPECT_EQ(r->fixedUpdates - before, rt.config().maxFixedStepsPerFrame);
    Step();
    // Time beyond the cap is dropped, not owed: 5 s would be 250 steps, and a kept backlog would
    // fill this frame to the cap again.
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
        // A NaN or infinity added to a running clock would stay there for good, so the frames
        // after this one matter as much as the frame itself.
        local.Frame(bad);
        EXPECT_EQ(Time::deltaTime(), 0.0f);
        EXPECT_EQ(Time::time(), before);
        // The fixed clock goes on as before.
        const int fixed = r->fixedUpdates;
        for (int i = 0; i < 10; ++i) local.Frame(0.02f);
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
        // Cleared so that only the stalled frame's steps are counted.
        p->fixedSteps = 0;
        local.Frame(5.0f);  // a five-second stall
        const float covered = static_cast<float>(p->fixedSteps) * Time::fixedDeltaTime();
        EXPECT_LE(p->fixedSteps, local.config().maxFixedStepsPerFrame);
        // Time left over from earlier frames can shift the step count by one, so the match is
        // within one step.
        EXPECT_NEAR(p->seen, covered, Time::fixedDeltaTime());
        // At each scale the stall stays above the 0.5 s limit (5, 2.5 and 15 s), so Update gets
        // exactly the limit.
        EXPECT_EQ(p->seen, Time::maximumDeltaTime());
        EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.5f);  // 25 steps of 0.02 s
        EXPECT_NEAR(Time::time() - before, p->seen, 1e-4f);
    }
}

// Timed calls run after Update in a frame, so without this rule a zero delay asked for in any of
// these hooks would fire in the same frame.
TEST_F(RuntimeFrameTest, ADelayAskedForDuringAFrameRunsInALaterFrame) {
    struct Asks : Cloneable<Asks> {
        std::string in;
        int askedAt = -1, ranAt = -1;
        void Start() override { Ask("Start"); }
        void FixedUpdate() override { Ask("FixedUpdate"); }
        void Update() override { Ask("Update"); }
        void Ask(const char* hook) {
            // Asks once, and only from the hook under test; a later call would overwrite askedAt.
            if (in != hook || askedAt >= 0) return;
            askedAt = Time::frameCount();
            Invoke("Now", 0.0f, [this] { ranAt = Time::frameCount(); });
        }
    };
    for (const char* hook : {"Start", "FixedUpdate", "Update"}) {
        SCOPED_TRACE(hook);
        auto* a = GameObject::Create("a")->AddComponent<Asks>();
        a->in = hook;
        // Frames of 0.02 s give FixedUpdate a step to run in, and three leave room for asking,
        // then firing.
        Step(3, 0.02f);
        ASSERT_GE(a->askedAt, 1);
        EXPECT_EQ(a->ranAt, a->askedAt + 1);
    }
}

TEST_F(RuntimeFrameTest, TimeScaleScalesFrameTime) {
    Time::SetTimeScale(0.5f);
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
    EXPECT_EQ(rt.scenes().activeSceneNumber(), -1);
    Step();
    EXPECT_EQ(rt.scenes().activeSceneNumber(), 0);
    rt.scenes().LoadScene(1);
    // The old scene lives on until the next frame carries out the load.
    EXPECT_TRUE(dropped);
    Step();
    EXPECT_FALSE(dropped);
    EXPECT_EQ(rt.scenes().activeSceneNumber(), 1);
    ASSERT_TRUE(Ref<GameObject>(kept));
    // Both recorders are alive here, so the search must prefer the loaded scene's over the
    // kept-alive one.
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
    r->Invoke("Skip", 0.5f, [&] { ++cancelled; });
    EXPECT_TRUE(r->IsInvoking("Skip"));
    r->CancelInvoke("Skip");
    EXPECT_FALSE(r->IsInvoking("Skip"));
    Simulate(0.45f);
    EXPECT_EQ(fired, 0);
    // Now 0.55 s in, past the 0.5 s delay; the further second below shows that the call does not
    // repeat.
    Simulate(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    Simulate(1.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(RuntimeFrameTest, TimedCallsDieWithTheirComponent) {
    GameObject* g = GameObject::Create("g");
    auto* r = g->AddComponent<Recorder>();
    int fired = 0;
    r->Invoke("Fire", 0.1f, [&] { ++fired; });
    Destroy(g);
    Simulate(0.5f);
    EXPECT_EQ(fired, 0);
}

// Writes through the pointer when the wait ends, so the target must outlive the task.
Task WaitThenMark(float seconds, int* at) {
    co_await WaitSeconds{seconds};
    *at = Time::frameCount();
}

// A delay asked for late in a long run ends on the same frame as in a fresh one: a level's timers do
// not depend on the levels played before it.
TEST_F(RuntimeFrameTest, DelaysTakeTheSameFramesHoweverLongTheRunHasGone) {
    struct Ends {
        int call = -1, destroy = -1, wait = -1;
    };
    // Ages a runtime by the given frames, then starts a timed call, a delayed destroy and a
    // waiting task together and returns how many frames each took.
    auto measure = [](int framesBefore, float frameTimeBefore, float delay) {
        Runtime local;
        for (int i = 0; i < framesBefore; ++i) local.Frame(frameTimeBefore);
        const int start = Time::frameCount();
        auto* r = GameObject::Create("r")->AddComponent<Recorder>();
        Ref<GameObject> doomed(GameObject::Create("doomed"));
        Ends ends;
        int call = -1, wait = -1;
        r->Invoke("Fire", delay, [&] { call = Time::frameCount(); });
        Destroy(doomed.get(), delay);
        RunTask(WaitThenMark(delay, &wait));
        for (int i = 1; i <= 600; ++i) {
            local.Frame(1.0f / 60.0f);
            // A destroy has no callback here, so the first frame that finds the reference empty is
            // recorded.
            if (!doomed && ends.destroy < 0) ends.destroy = i;
        }
        // If the call never fired, this is negative and the checks on the fresh run stop the test.
        ends.call = call - start;
        ends.wait = wait - start;
        return ends;
    };
    for (float delay : {0.1f, 0.3f, 0.5f, 1.3f}) {
        const Ends fresh = measure(0, 0.0f, delay);
        ASSERT_GT(fresh.call, 0);
        ASSERT_GT(fresh.destroy, 0);
        ASSERT_GT(fresh.wait, 0);
        struct Run {
            int frames;
            float frameTime;
        };
        // Runs of 90, 200 and 1110 s. Near 1110 s neighbouring floats lie about 0.00012 s apart,
        // enough to move a deadline across a frame boundary if it were kept as a float sum; 0.37 s
        // stays under the 0.5 s frame limit, so no time is cut.
        for (Run run : {Run{60 * 90, 1.0f / 60.0f}, Run{60 * 200, 1.0f / 60.0f}, Run{3000, 0.37f}}) {
            const Ends late = measure(run.frames, run.frameTime, delay);
            const std::string at =
                std::to_string(run.frames * run.frameTime) + " s in, delay " + std::to_string(delay);
            EXPECT_EQ(late.call, fresh.call) << at;
            EXPECT_EQ(late.destroy, fresh.destroy) << at;
            EXPECT_EQ(late.wait, fresh.wait) << at;
        }
    }
}

}  // namespace
}  // namespace pulpline::test
