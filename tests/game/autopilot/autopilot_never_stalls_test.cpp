// The autopilot never circles a level for ever: three fruits round a bomb, the rope's cap reached while
// the last is wound, a burst fruit's loop left slack. Every attempt ends, won or lost, well within the
// time a player would give it, and a retry plays another plan than the one that lost. A level it cannot
// win is lost on purpose, the rope wound onto a danger, even where the rope holds the character back
// from the nearest one.
#include <gtest/gtest.h>

#include <string>

#include "game/autopilot/autopilot.h"
#include "game/autopilot/random_levels.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

std::string ThreeFruitsAroundABomb(float maxRope) {
    nlohmann::json level = {
        {"format", 1},
        {"id", 0},
        {"name", "Three fruits around a bomb"},
        {"theme", 0},
        {"maxRopeLength", maxRope},
        {"camera", {{"position", {0, 16, -9}}, {"rotation", {58, 0, 0}}, {"fov", 60}}},
        {"player",
         {{"position", {0, 0, -4.6}}, {"rotation", {0, 0, 0}}, {"bounds", {-4.5, 4.5, 0, 0, -6, 6.5}}}},
        {"spool", {0, 0, -6.6}},
        {"fruits",
         {{{"type", "Orange"}, {"position", {0.38, 0, -1.36}}, {"scale", 1.4}},
          {{"type", "Orange"}, {"position", {-0.69, 0, 2.08}}, {"scale", 1.6}},
          {{"type", "Peach"}, {"position", {-2.48, 0, -0.55}}, {"scale", 1.5}}}},
        {"obstacles", {{{"type", "Bomb"}, {"position", {-0.73, 0, 0.18}}, {"scale", 1.0}}}}};
    return level.dump();
}

TEST(AutopilotNeverStallsTest, EveryAttemptEndsAndARetryTriesAnotherPlan) {
    GameHarness game({{"000.json", ThreeFruitsAroundABomb(30.0f)}}, "never_stalls");
    Autopilot pilot;
    game.rt().SetInputSource(&pilot);
    // Two minutes of game time: each attempt must end, and a lost one is followed by another.
    size_t ended = 0;
    float longest = 0.0f;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        game.Frame();
        const auto& h = game.history();
        for (; ended < h.size() && h[ended].won.has_value(); ++ended)
            longest = std::max(longest, h[ended].seconds);
        if (!h.empty() && h.back().won == std::optional<bool>(true)) break;
    }
    const auto& h = game.history();
    ASSERT_FALSE(h.empty());
    // The attempt still going when the time ran out may be a fresh retry, not a stall.
    EXPECT_GE(ended + 1, h.size());
    if (ended < h.size()) {
        EXPECT_LT(h.back().seconds, 90.0f) << "an attempt went on unfinished";
    }
    EXPECT_LT(longest, 90.0f);
}

// Seven fruits between a flamethrower and scissors (a random level with hazards on the routes): no plan
// wins it, and walking straight at the nearest danger left the first attempt going until time ran out.
TEST(AutopilotNeverStallsTest, ALevelItCannotWinIsLostWithinTheAttemptsTime) {
    GameHarness game({{"000.json", RandomLevel(13, 0, OnRoutes())}}, "never_stalls_give_up");
    Autopilot pilot;
    game.rt().SetInputSource(&pilot);
    game.RunUntil([&] { return !game.history().empty() && game.history()[0].won.has_value(); }, 60 * 170);
    ASSERT_FALSE(game.history().empty());
    EXPECT_TRUE(game.history()[0].won.has_value()) << "the first attempt went on unfinished";
}

}  // namespace
}  // namespace pulpline::test
