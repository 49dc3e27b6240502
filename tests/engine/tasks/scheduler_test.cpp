/*
 * Checks when coroutine tasks step and what ends them, by running small tasks that bump a counter
 * and comparing it after a known number of frames. RunTask or a component's StartTask takes a task
 * to its first co_await at once, and Step or Simulate then moves the frames that resume it. The
 * counters are locals of each test, reached through raw pointers, so they must outlive the last
 * resume of their task.
 */
#include <gtest/gtest.h>

#include "engine/tasks/scheduler.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

class SchedulerTest : public RuntimeTest {};

// Counts before it suspends, so the total is one for the start plus one per frame stepped. It has
// no end of its own: something outside must stop it.
Task CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}

Task WaitThen(float seconds, int* fired) {
    co_await WaitSeconds{seconds};
    ++*fired;
}

TEST_F(SchedulerTest, TaskTakesFirstStepAtOnceThenOnePerFrame) {
    int n = 0;
    TaskHandle h = RunTask(CountFrames(&n));
    EXPECT_EQ(n, 1);
    Step(3);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(rt.scheduler().IsRunning(h));
    KillTask(h);
    Step(3);
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(rt.scheduler().IsRunning(h));
}

TEST_F(SchedulerTest, WaitSecondsResumesAfterScaledSeconds) {
    int fired = 0;
    RunTask(WaitThen(1.0f, &fired));
    Simulate(0.95f);
    EXPECT_EQ(fired, 0);
    // 0.95 + 0.1 = 1.05 seconds in all, just past the one-second wait.
    Simulate(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(SchedulerTest, KillAllStopsEverythingEvenFromInsideATask) {
    int a = 0, b = 0;
    RunTask(CountFrames(&a));
    RunTask(CountFrames(&b));
    auto killer = []() -> Task {
        co_await NextFrame{};
        KillAllTasks();
        co_await NextFrame{};
        ADD_FAILURE() << "a killed task went on";
    };
    RunTask(killer());
    Step(3);
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
    // One count at the start and at most one in the first frame, where the killer resumes. The
    // upper bound leaves open which task steps first in that frame.
    EXPECT_LE(a, 2);
    EXPECT_LE(b, 2);
}

TEST_F(SchedulerTest, TaskWithADestroyedTargetEndsWithoutTouchingIt) {
    GameObject* g = GameObject::Create("target");
    Ref<Transform> t(g->transform());
    int steps = 0;
    // Target and counter are parameters because a coroutine copies those into its own frame;
    // captures would stay in the lambda object.
    auto mover = [](Ref<Transform> target, int* steps) -> Task {
        for (;;) {
            ++*steps;
            target->Translate({0, 0, 1});  // would crash on a destroyed target
            co_await NextFrame{};
        }
    };
    TaskHandle h = RunTask(mover(t, &steps), g);
    Step(2);
    Destroy(g);  // gone at the end of this frame, after the task's step
    Step(3);
    // One step at the start, two from Step(2), and one in the frame where Destroy was pending: 1 +
    // 2 + 1 = 4.
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(rt.scheduler().IsRunning(h));
}

TEST_F(SchedulerTest, TaskGivenAnAlreadyDestroyedTargetNeverRuns) {
    GameObject* g = GameObject::Create("target");
    const Ref<Object> target(g);  // kept by a caller that did not notice the target go
    DestroyImmediate(g);
    int steps = 0;
    // Unlike the cases above, even the immediate first step must not happen, so the count stays 0.
    TaskHandle h = RunTask(CountFrames(&steps), target);
    Step(2);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(rt.scheduler().IsRunning(h));
    // An untargeted task still runs.
    RunTask(CountFrames(&steps));
    EXPECT_EQ(steps, 1);
}

TEST_F(SchedulerTest, ComponentTasksStopWithTheirComponentOrInactiveObject) {
    GameObject* g = GameObject::Create("g");
    auto* r = g->AddComponent<Recorder>();
    int n = 0;
    r->StartTask(CountFrames(&n));
    Step(2);
    EXPECT_EQ(n, 3);
    g->SetActive(false);
    g->SetActive(true);
    Step(2);
    EXPECT_EQ(n, 3);  // deactivation stopped it for good

    int m = 0;
    r->StartTask(CountFrames(&m));
    DestroyImmediate(r);
    Step(2);
    // Only the step inside StartTask counts, as the component goes before any frame runs.
    EXPECT_EQ(m, 1);
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(SchedulerTest, DeactivationStopsComponentTasksWhetherOrNotTheComponentIsEnabled) {
    // A pooled element switched off and handed out again in the same frame.
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        GameObject* g = GameObject::Create("g");
        auto* r = g->AddComponent<Recorder>();
        r->set_enabled(enabled);
        int n = 0;
        TaskHandle h = r->StartTask(CountFrames(&n));
        ASSERT_TRUE(h);
        // No frame passes between off and on, so the stop has to happen in SetActive itself, not
        // in a later check of the active state.
        g->SetActive(false);
        g->SetActive(true);
        Step(2);
        EXPECT_EQ(n, 1);
        EXPECT_FALSE(rt.scheduler().IsRunning(h));
        DestroyImmediate(g);
    }
}

TEST_F(SchedulerTest, TasksStartedDuringTheTaskPhaseWaitForTheNextFrame) {
    int inner = 0;
    auto outer = [](int* inner) -> Task {
        co_await NextFrame{};
        RunTask(CountFrames(inner));
    };
    RunTask(outer(&inner));
    Step();
    // A count of 2 here would mean the new task was also stepped by the phase that started it.
    EXPECT_EQ(inner, 1);  // its first step ran inside Run
    Step();
    EXPECT_EQ(inner, 2);
}

}  // namespace
}  // namespace pulpline::test
