// Endless mode in the game: once the set is won, generated levels follow, each proven by the autopilot
// before it is offered, the proof run a few frames at a time while the level before is played; the
// step and the seed are saved with the progress, shown on the level label and the pause panel, and a
// relaunch goes on from the saved level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/random/random.h"
#include "engine/ui/text_label.h"
#include "game/autopilot/autopilot.h"
#include "game/core/text_resources.h"
#include "game/generator/endless_mode.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

std::string ShippedLevel(const char* file) {
    std::ifstream in(std::filesystem::path(PULPLINE_ASSET_DIR) / "levels" / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

EndlessMode& Configure(Runtime& rt) {
    EndlessSettings settings;
    settings.enabled = true;
    settings.firstId = 1;
    settings.startSeed = 5;
    settings.runSeed = rt.config().seed;
    settings.themes = std::make_shared<std::vector<ThemeData>>();
    std::vector<std::string> errors;
    LoadThemes(std::filesystem::path(PULPLINE_ASSET_DIR) / "themes.json",
               const_cast<std::vector<ThemeData>&>(*settings.themes), errors);
    EndlessMode& endless = rt.Service<EndlessMode>();
    endless.Configure(settings);
    return endless;
}

int Won(GameHarness& game) {
    int won = 0;
    for (const LevelRecord& r : game.history()) won += r.won == std::optional<bool>(true);
    return won;
}

std::string LevelLabel() {
    const MenuManager* menus = FindObjectOfType<MenuManager>();
    return menus && menus->levelTMP ? menus->levelTMP->text : "";
}

TEST(EndlessModeTest, FollowsTheSetWithProvenLevelsAndGoesOnAfterARelaunch) {
    GameHarness game({{"000.json", ShippedLevel("001.json")}});
    Autopilot pilot;
    game.rt().SetInputSource(&pilot);
    EndlessMode* endless = &Configure(game.rt());
    // The background never plays more than its slice in one game frame.
    long long lastFrames = 0;
    int longestSlice = 0;
    game.afterFrame = [&] {
        longestSlice = std::max(longestSlice, static_cast<int>(endless->proofFrames() - lastFrames));
        lastFrames = endless->proofFrames();
    };
    ASSERT_TRUE(game.RunUntil([&] { return Won(game) == 2; }, 60 * 240));
    // The set's level, then endless step 1 (id 1), each won on its first try.
    ASSERT_EQ(game.history().size(), 2u);
    EXPECT_EQ(game.history()[0].id, 0);
    EXPECT_EQ(game.history()[1].id, 1);
    EXPECT_EQ(endless->waits(), 0) << "a win had to wait for its next level's proof";
    EXPECT_LE(longestSlice, endless->settings().sliceFrames);

    // Saved: endless step 2 and its seed, one of those that follow step 1's.
    const auto step1Seed = endless->Current()->seed;
    EXPECT_EQ(game.prefs().GetInt(TextResources::KEY_GAME_LEVEL_ID, 0), 2);
    const int step2Seed = game.prefs().GetInt(TextResources::KEY_ENDLESS_SEED, -1);
    bool follows = false;
    for (uint32_t s = step1Seed, k = 0; k < 50 && !follows; ++k)
        follows = static_cast<int>(s = NextEndlessSeed(s)) == step2Seed;
    EXPECT_TRUE(follows) << step1Seed << " then " << step2Seed;

    game.Relaunch();
    pilot = Autopilot();
    game.rt().SetInputSource(&pilot);
    endless = &Configure(game.rt());
    lastFrames = 0;
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(LevelLabel(), "Endless 2");
    ASSERT_NE(endless->Current(), nullptr);
    EXPECT_EQ(static_cast<int>(endless->Current()->seed), step2Seed);
    MenuManager* menus = FindObjectOfType<MenuManager>();
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(menus->seedTMP);
    EXPECT_EQ(menus->seedTMP->text, "Seed " + std::to_string(step2Seed));
    ASSERT_TRUE(game.RunUntil([&] { return Won(game) == 1; }, 60 * 120));
    EXPECT_EQ(game.history().front().id, 2);
    EXPECT_EQ(endless->waits(), 0);
}

// The proof runs in the game's frames but touches nothing of the game: the set's level plays the same,
// frame for frame, with the next level being proven meanwhile and without. The crab's strikes come at
// random, so the game's random stream must go on as if nothing else drew from it.
TEST(EndlessModeTest, TheProofInTheBackgroundChangesNothingOfThePlay) {
    // Where the character stands and what the game's stream would draw next, after every frame.
    struct Frame {
        Vector3 at;
        uint32_t next = 0;
    };
    auto play = [](bool endless, std::vector<Frame>& path) {
        nlohmann::json crab = nlohmann::json::parse(ShippedLevel("009.json"));
        crab["id"] = 0;
        GameHarness game({{"000.json", crab.dump()}}, endless ? "proof_on" : "proof_off");
        Autopilot pilot;
        game.rt().SetInputSource(&pilot);
        if (endless) Configure(game.rt());
        game.afterFrame = [&] {
            Rng stream = Random::generator();
            path.push_back({game.playerPosition(), stream.NextU32()});
        };
        game.RunUntil([&] { return Won(game) == 1; }, 60 * 60);
        EXPECT_EQ(Won(game), 1);
        if (endless) {
            EXPECT_GT(game.rt().Service<EndlessMode>().proofFrames(), 600);
        }
        return game.history().empty() ? LevelRecord{} : game.history().front();
    };
    std::vector<Frame> with, without;
    const LevelRecord a = play(true, with), b = play(false, without);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.ropeLength, b.ropeLength);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i) {
        ASSERT_EQ(with[i].at.x, without[i].at.x) << "frame " << i;
        ASSERT_EQ(with[i].at.z, without[i].at.z) << "frame " << i;
        ASSERT_EQ(with[i].next, without[i].next) << "frame " << i;
    }
}

TEST(EndlessModeTest, ALevelOfTheSetShowsItsNumberAndNoSeed) {
    GameHarness game({{"000.json", ShippedLevel("001.json")}});
    Configure(game.rt());
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(LevelLabel(), "Level 1");
    EXPECT_EQ(FindObjectOfType<MenuManager>()->seedTMP->text, "");
}

}  // namespace
}  // namespace pulpline::test
