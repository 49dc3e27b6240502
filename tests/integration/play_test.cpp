// Whole levels played headless through the floating joystick: the three roads (squeeze, win, cut),
// progression, a gift level and the opening countdown.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/mathf.h"
#include "game/ui/camera_controller.h"
#include "game/ui/menu_manager.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

// Walks `turns` times around `center` at `radius`, starting on the side facing the player, then
// pulls away from it until the level ends or `pullFrames` pass.
void WrapAndPull(GameHarness& game, Vector3 center, float radius, float turns = 1.3f, int pullFrames = 600) {
    const Vector3 start = game.playerPosition();
    // Angle of the character as seen from the centre, in the x-z plane, so the first target is the
    // point of the circle nearest to it and the approach doesn't cut across the fruit or bomb.
    const float a0 = std::atan2(start.z - center.z, start.x - center.x);
    // A failed ASSERT returns from this helper only, not from the calling test, which is why
    // callers check the game state right after the call.
    ASSERT_TRUE(game.WalkTo(center + Vector3{std::cos(a0), 0, std::sin(a0)} * radius, 0.3f));
    // 24 targets a turn, 15 degrees apart, with the fraction dropped: the default 1.3 turns gives
    // 31.2, so 31 steps or 465 degrees.
    const int steps = static_cast<int>(turns * 24.0f);
    // The rope can tear or the fruit burst in mid-wrap; the walk then stops instead of steering a
    // level that is over.
    for (int i = 1; i <= steps && game.state() == GameState::Started; ++i) {
        const float a = a0 + static_cast<float>(i) / 24.0f * 2.0f * Mathf::PI;
        // The result is dropped on purpose: a target missed within its 120 frames doesn't fail the
        // test, and the walk goes on to the next one.
        game.WalkTo(center + Vector3{std::cos(a), 0, std::sin(a)} * radius, 0.3f, 120);
    }
    // Pull straight out from the fruit on the side the wrap ended.
    const Vector3 away = (game.playerPosition() - center).normalized();
    // The target lies 6 units outside the circle. Its result is ignored too, since a pull that
    // ends the level needn't arrive there.
    game.WalkTo(center + away * (radius + 6.0f), 0.2f, pullFrames);
    // Lifts the thumb, or its last direction would go on steering in the frames that the caller
    // runs next.
    game.thumb().direction = {};
}

TEST(PlayTest, CountdownShowsThreeTwoOneGoBeforeInputIsTaken) {
    GameHarness game({{"000.json", OneOrange()}});
    // Waits only until the character exists. WaitForPlay would run past the countdown that this
    // test has to watch.
    ASSERT_TRUE(game.RunUntil([&] { return game.player() != nullptr; }, 200));
    const Vector3 start = game.playerPosition();
    game.thumb().direction = {1, 0};  // held from the first frame of the level
    std::vector<std::string> shown;
    // The condition doubles as the recorder: on each call it looks up the text afresh and notes it
    // before testing the state.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            const Text* text = nullptr;
            for (Text* t : game.rt().scenes().FindObjectsOfType<Text>())
                if (t->gameObject()->name() == "Countdown") text = t;
            // Stores changes only, so a digit that stays up for many frames is listed once and the
            // list can be compared as a whole.
            if (text && (shown.empty() || shown.back() != text->text)) shown.push_back(text->text);
            return game.state() == GameState::Started;
        },
        400));
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    // Drawn over the play panel, under every panel that can open on it: a pause covers the digit.
    const MenuManager* menus = game.rt().scenes().FindObjectOfType<MenuManager>();
    ASSERT_NE(menus, nullptr);
    const CameraController* camera = game.rt().scenes().FindObjectOfType<CameraController>();
    ASSERT_NE(camera, nullptr);
    const TextLabel* countdown = camera->countDownText.get();
    ASSERT_NE(countdown, nullptr);
    const int digitAt = countdown->transform()->GetSiblingIndex();
    EXPECT_LT(menus->gamePlayPanel->transform()->GetSiblingIndex(), digitAt);
    for (const Ref<GameObject>* panel : {&menus->pausePanel, &menus->gameOverPanel, &menus->gameFinishedPanel,
                                         &menus->settingsPanel, &menus->collectPopUp}) {
        ASSERT_TRUE(*panel);
        // Sibling indices can be compared only between children of one parent, so the shared
        // parent is checked before the order.
        EXPECT_EQ((*panel)->transform()->parent(), countdown->transform()->parent()) << (*panel)->name();
        EXPECT_GT((*panel)->transform()->GetSiblingIndex(), digitAt) << (*panel)->name();
    }
    EXPECT_LT(Vector3::Distance(game.playerPosition(), start), 0.01f) << "no step before GO!";
    // The joystick shows with the gameplay panel at "GO!": a fresh touch steers.
    game.thumb().direction = {};
    // A frame has to run with the thumb up. Without it the zero would be overwritten unread and
    // the touch held since the countdown would simply go on.
    game.Run(1);
    game.thumb().direction = {1, 0};
    game.Run(30);
    EXPECT_GT(game.playerPosition().x - start.x, 1.0f) << "steering works once the game has started";
}

TEST(PlayTest, OneFruitLevelIsWonByWrappingTheFruitAndPulling) {
    GameHarness game({{"000.json", OneOrange(0)}, {"001.json", OneOrange(1)}});
    ASSERT_TRUE(game.WaitForPlay());
    // Radius 1.35 with the default 1.3 turns: the rope goes round the fruit and overlaps itself by
    // about a third of a turn before the pull.
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    ASSERT_EQ(game.history().size(), 1u);
    EXPECT_EQ(game.history()[0].won, std::optional<bool>(true));
    EXPECT_EQ(game.history()[0].squeezed, 1);
    // The default of -1 tells a missing key from a saved 0. Both values already name the next
    // level, id 1 and number 2, before any button is tapped.
    EXPECT_EQ(game.prefs().GetInt("key_game_levl_index", -1), 1);
    EXPECT_EQ(game.prefs().GetInt("key_game_lvl", -1), 2);
    // The finished panel follows the level's end delay; its button plays the next level.
    ASSERT_TRUE(game.RunUntil([&] { return game.panel() == PanelType::GameFinished; }, 200));
    ASSERT_TRUE(game.TapButton("NextButton"));
    ASSERT_TRUE(game.WaitForPlay());
    // The index counts from 0 and the level number from 1, so the second level reads 1 and 2.
    EXPECT_EQ(game.levels()->currentLevelIndexValue(), 1);
    EXPECT_EQ(game.levels()->GetCurrentLevel(), 2);
    const auto lines = game.AnalyticsLines();
    ASSERT_GE(lines.size(), 2u);
}

TEST(PlayTest, WalkingTheRopeIntoABombTearsItAndLosesTheLevelWithNothingSaved) {
    const std::string level = LevelJson(0, R"([{"type": "Orange", "position": [3, 0, 4], "scale": 1.0}])",
                                        R"([{"type": "Bomb", "position": [0, 0, 1], "scale": 1.0}])");
    GameHarness game({{"000.json", level}, {"001.json", OneOrange(1)}});
    ASSERT_TRUE(game.WaitForPlay());
    // Fetched before the cut and read again after it, while the lost level is still loaded; Replay
    // is tapped only later.
    const Rope* rope = FindObjectOfType<Rope>();
    ASSERT_NE(rope, nullptr);
    // Round the bomb close by: the rope, laid behind, closes on it.
    WrapAndPull(game, {0, 0, 1}, 1.0f, 1.0f, 240);
    ASSERT_EQ(game.state(), GameState::GameOver);
    EXPECT_TRUE(rope->simulation().torn());
    ASSERT_EQ(game.history().size(), 1u);
    EXPECT_EQ(game.history()[0].won, std::optional<bool>(false));
    // The game-over panel waits for uiDelayTime.
    const float lostAt = game.rt().time().time;
    ASSERT_TRUE(game.RunUntil([&] { return game.panel() == PanelType::GameOver; }, 400));
    // The clock is read after WrapAndPull returns, not at the cut itself, so the check relies on
    // the walk stopping as the level ends. The 0.1 s leaves about six frames of slack at 60 Hz.
    EXPECT_NEAR(game.rt().time().time - lostAt, FindObjectOfType<GameManager>()->uiDelayTime, 0.1f);
    EXPECT_EQ(game.prefs().GetInt("key_game_levl_index", -1), -1) << "nothing saved";
    EXPECT_EQ(game.prefs().GetInt("key_game_lvl", -1), -1);
    ASSERT_TRUE(game.TapButton("ReplayButton"));
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(game.levels()->currentLevelIndexValue(), 0);
    EXPECT_EQ(game.levels()->GetCurrentLevel(), 1);
    const auto lines = game.AnalyticsLines();
    ASSERT_EQ(lines.size(), 3u) << "start, fail, start";
}

TEST(PlayTest, ProgressionWrapsFromTheLastLevelToIdZeroWithTheNumberStillRising) {
    GameHarness game({{"a.json", OneOrange(0)}, {"b.json", OneOrange(1)}});
    // Three rounds are the fewest that show the wrap with two levels: ids 0, 1, 0 against numbers
    // 1, 2, 3.
    for (int played = 0; played < 3; ++played) {
        // Adds the round to each failure message, including those raised inside WrapAndPull.
        SCOPED_TRACE(played);
        ASSERT_TRUE(game.WaitForPlay());
        EXPECT_EQ(game.levels()->currentLevelIndexValue(), played % 2);
        EXPECT_EQ(game.levels()->GetCurrentLevel(), played + 1);
        WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
        ASSERT_EQ(game.state(), GameState::GameFinished);
        ASSERT_TRUE(game.RunUntil([&] { return game.panel() == PanelType::GameFinished; }, 200));
        ASSERT_TRUE(game.TapButton("NextButton"));
    }
    // Saved by the third win: the id after 0 is 1 again, while the number has gone on to 4.
    EXPECT_EQ(game.prefs().GetInt("key_game_levl_index", -1), 1);
    EXPECT_EQ(game.prefs().GetInt("key_game_lvl", -1), 4);
    // Three finished attempts and the one opened by the loop's last tap.
    ASSERT_EQ(game.history().size(), 4u);
    EXPECT_EQ(game.history()[2].id, 0);
    EXPECT_EQ(game.history()[2].number, 3);
    EXPECT_EQ(game.history()[3].id, 1);
    EXPECT_EQ(game.history()[3].number, 4);
    EXPECT_FALSE(game.history()[3].won.has_value()) << "the fourth is being played";
}

TEST(PlayTest, GiftLevelOpensItsGiftStaysStartedAndMovesOnByItsButton) {
    const std::string gift =
        LevelJson(0, R"([{"type": "Gift", "position": [0, 0, 1.5], "scale": 1.0}])", "[]", 9.0f, true);
    GameHarness game({{"000.json", gift}, {"001.json", OneOrange(1)}});
    ASSERT_TRUE(game.WaitForPlay());
    // The state stays Started here, so it can't cut the wrap or the pull short as it does on a
    // fruit level.
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::Started) << "a gift level never finishes";
    ASSERT_EQ(game.history().size(), 1u);
    // With no finished state to look at, the win is read from the history and the saved progress.
    EXPECT_EQ(game.history()[0].won, std::optional<bool>(true));
    EXPECT_EQ(game.prefs().GetInt("key_game_levl_index", -1), 1) << "saved at the win";
    ASSERT_TRUE(game.RunUntil(
        [&] {
            const MenuManager* m = FindObjectOfType<MenuManager>();
            // Both pointers are tested before use, so a menu or pop-up that isn't there yet just
            // means waiting another frame.
            return m && m->collectPopUp && m->collectPopUp->activeInHierarchy();
        },
        400));
    ASSERT_TRUE(game.TapButton("ContinueButton"));
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(game.levels()->currentLevelIndexValue(), 1);
}

}  // namespace
}  // namespace pulpline::test
