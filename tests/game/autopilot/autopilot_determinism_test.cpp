// A level's play depends only on its file, the run's seed and the input: played alone, or reached after
// other levels in the same run (their random draws, the fixed clock's phase, a clock that has run
// longer, pooled hazards made before the level's stream is seeded, collider handles they left free, the
// autopilot's planning before it), it plays bit for bit the same.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/autopilot/autopilot.h"
#include "game/autopilot/random_levels.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

struct Played {
    LevelRecord record;
    AutopilotLevelStats stats;
};

// Plays the set from level `first` until level `last` ends (won, or lost on its first attempt).
Played PlayUntil(const std::vector<std::pair<std::string, std::string>>& files, int first, int last,
                 const std::string& name) {
    const std::string prefs = "{\"key_game_levl_index\": " + std::to_string(first) +
                              ", \"key_game_lvl\": " + std::to_string(first + 1) + "}";
    GameHarness game(files, name, prefs);
    Autopilot pilot;
    pilot.measureRope = true;
    game.rt().SetInputSource(&pilot);
    for (int frame = 0; frame < 60 * 400; ++frame) {
        game.Frame();
        const auto& h = game.history();
        if (!h.empty() && h.back().id == last && h.back().won.has_value()) {
            return {h.back(), pilot.stats()};
        }
    }
    ADD_FAILURE() << name << ": level " << last << " did not end";
    return {};
}

TEST(AutopilotDeterminismTest, ALevelPlaysTheSameAloneAndAfterOthers) {
    // A crab's strikes draw from the random stream; the levels before it draw from it too.
    const uint32_t seeds[] = {3, 11, 25};
    std::vector<std::pair<std::string, std::string>> files;
    for (int id = 0; id < 3; ++id) {
        std::string level = RandomLevel(seeds[id], id);
        if (id == 2) {
            nlohmann::json j = nlohmann::json::parse(level);
            j["obstacles"].push_back(
                {{"type", "CrabHand"}, {"position", {4.3, 0, -5.5}}, {"rotation", {0, 270, 0}}});
            level = j.dump();
        }
        files.push_back({"00" + std::to_string(id) + ".json", level});
    }
    const Played alone = PlayUntil(files, 2, 2, "determinism_alone");
    const Played after = PlayUntil(files, 0, 2, "determinism_after");
    ASSERT_TRUE(alone.record.won.has_value());
    EXPECT_EQ(alone.record.won, after.record.won);
    EXPECT_EQ(alone.record.squeezed, after.record.squeezed);
    EXPECT_EQ(alone.stats.plans, after.stats.plans);
    EXPECT_EQ(alone.stats.otherPlans, after.stats.otherPlans);
    // Bit for bit: the same frames, the same steps, the same rope.
    EXPECT_EQ(alone.stats.seconds, after.stats.seconds);
    EXPECT_EQ(alone.record.seconds, after.record.seconds);
    EXPECT_EQ(alone.stats.pathLength, after.stats.pathLength);
    EXPECT_EQ(alone.stats.ropeUsed, after.stats.ropeUsed);
    EXPECT_EQ(alone.stats.minRopeClearance, after.stats.minRopeClearance);
}

}  // namespace
}  // namespace pulpline::test
