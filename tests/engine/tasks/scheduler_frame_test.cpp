#include <gtest/gtest.h>

#include "engine/tasks/scheduler.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Starts a frame-counting task from its Update, the way a game component would.
class StartsTaskInUpdate : public Cloneable<StartsTaskInUpdate> {
  public:
    std::vector<int>* stepFrames = nullptr;
    bool started = false;

    void Update() override {
        if (started) return;
        started = true;
        auto counter = [](std::vector<int>* frames) -> Task {
            for (;;) {
                frames->push_back(Time::frameCount());
                co_await NextFrame{};
            }
        };
        RunTask(counter(stepFrames));
    }
};

class SchedulerFrameTest : public RuntimeTest {};

TEST_F(SchedulerFrameTest, TaskStartedInUpdateTakesOneStepPerFrame) {
    std::vector<int> frames;
    auto* c = GameObject::Create("g")->AddComponent<StartsTaskInUpdate>();
    c->stepFrames = &frames;
    Step(4);
    // First step inside Run in frame 1, then one step in each following frame's task phase.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SchedulerFrameTest, TaskStartedAfterTheTaskPhaseStepsInTheNextFrame) {
    std::vector<int> frames;
    Step(2);
    auto counter = [](std::vector<int>* frames) -> Task {
        for (;;) {
            frames->push_back(Time::frameCount());
            co_await NextFrame{};
        }
    };
    RunTask(counter(&frames));  // between frames, as from LateUpdate
    Step(2);
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4}));
}

}  // namespace
}  // namespace pulpline::test
