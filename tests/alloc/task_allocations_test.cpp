// Starting tasks in a running game takes no heap once tasks of their size have run: their coroutine
// frames are kept and handed out again, and the scheduler's list has room for many at once.
#include <gtest/gtest.h>

#include "bench/alloc_counter.h"
#include "engine/scene/runtime.h"
#include "engine/tasks/scheduler.h"
#include "engine/tasks/task.h"

namespace pulpline::test {
namespace {

Task Wobble(int* steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*steps;
        co_await NextFrame{};
    }
}

// A few dozen tasks at once, as a squeeze starts one shake per fruit it holds.
int RunWave(Runtime& rt, int tasks) {
    int steps = 0;
    for (int i = 0; i < tasks; ++i) rt.scheduler().Run(Wobble(&steps, 3));
    for (int f = 0; f < 5; ++f) rt.Frame(1.0f / 60.0f);
    return steps;
}

TEST(TaskAllocations, AWaveOfTasksLikeOneBeforeTakesNoHeap) {
    Runtime rt;
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(RunWave(rt, 40), 40 * 3);
    const long long before = bench::AllocationCount();
    bench::CountAllocations(true);
    const int steps = RunWave(rt, 40);
    bench::CountAllocations(false);
    EXPECT_EQ(steps, 40 * 3);
    EXPECT_EQ(bench::AllocationCount() - before, 0);
}

}  // namespace
}  // namespace pulpline::test
