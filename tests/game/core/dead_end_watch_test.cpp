// The dead-end rule on its own: stuck once the rope has stood at its cap for quietSeconds with no
// squeeze; a squeeze restarts the wait, leaving the cap clears it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/core/dead_end_watch.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

struct Look {
    float t;
    bool atCap;
    float progress;
    std::optional<float> stuck;  // expected after this look
};

struct Case {
    const char* name;
    std::vector<Look> looks;
};

class DeadEndWatchTest : public RuntimeTest {};

TEST_F(DeadEndWatchTest, StuckAfterQuietSecondsAtTheCap) {
    const Case cases[] = {
        {"quiet at the cap", {{1, true, 0, {}}, {3.9f, true, 0, {}}, {4, true, 0, 4.0f}, {9, true, 0, 4.0f}}},
        {"never at the cap", {{1, false, 0, {}}, {10, false, 0, {}}}},
        {"a squeeze restarts the wait",
         {{1, true, 0, {}}, {3, true, 0.2f, {}}, {5.9f, true, 0.2f, {}}, {6, true, 0.2f, 6.0f}}},
        {"a squeeze clears it", {{0, true, 0, {}}, {3, true, 0, 3.0f}, {3.5f, true, 0.1f, {}}}},
        {"off the cap clears it and the wait starts again",
         {{0, true, 0, {}}, {3, true, 0, 3.0f}, {4, false, 0, {}}, {5, true, 0, {}}, {8, true, 0, 8.0f}}},
        {"squeezing on the way to the cap counts from the cap",
         {{0, false, 0.1f, {}}, {1, false, 0.3f, {}}, {2, true, 0.3f, {}}, {5, true, 0.3f, 5.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* watch = GameObject::Create("Level")->AddComponent<DeadEndWatch>();
        watch->quietSeconds = 3.0f;
        for (const Look& look : c.looks) {
            watch->Observe(look.t, look.atCap, look.progress);
            EXPECT_EQ(watch->stuckSince(), look.stuck) << "at " << look.t;
        }
    }
}

}  // namespace
}  // namespace pulpline::test
