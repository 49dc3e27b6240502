// A winding turn that begins within the route's first points: stepping back one turn to walk it again
// must not go back past the route's start. On this level (three fruits near the start, the first one
// endless mode generated from seed 3) the step back went below the first point, and the steering read
// far outside the route (AddressSanitizer: heap-buffer-overflow in Autopilot::Follow).
#include <gtest/gtest.h>

#include "game/autopilot/autopilot_play.h"

namespace pulpline::test {
namespace {

constexpr const char* kLevel = R"json({
  "format": 1,
  "id": 0,
  "name": "Endless 1",
  "theme": 1,
  "maxRopeLength": 35,
  "light": 1,
  "camera": {"position": [0, 15.16, -10.39], "rotation": [60, 0, 0], "fov": 55},
  "player": {"position": [0, 0, -4.6], "rotation": [0, 0, 0], "bounds": [-4, 4, 0, 0, -6, 6]},
  "spool": [0, 0, -6.6],
  "fireworks": [
    {"position": [-3.5, 0, 5], "rotation": [-90, 0, 0]},
    {"position": [3.5, 0, 5], "rotation": [-90, 0, 0]}
  ],
  "fruits": [
    {"type": "Salad", "position": [1.2, 0, 1.5], "scale": 1.3},
    {"type": "Paprika", "position": [-1.6, 0, 3.7], "scale": 1.5},
    {"type": "SpicyPaprika", "position": [1.9, 0, -1.7], "scale": 1.3}
  ],
  "obstacles": []
}
)json";

TEST(AutopilotShortWindingTest, WindsRoundTheLastFruitWithoutSteppingBeforeTheRoute) {
    const AutopilotOutcome o = PlayWithAutopilot(kLevel, "short_winding");
    EXPECT_EQ(o.won, std::optional<bool>(true));
    EXPECT_EQ(o.squeezed, 3);
}

}  // namespace
}  // namespace pulpline::test
