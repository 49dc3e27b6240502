// GameManager: the state table (ignored calls included), one panel per end, the delayed game-over
// panel, next level cancelling a pending finished panel, and deleteData.
#include "game/core/game_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/prefs/prefs.h"
#include "game/core/text_resources.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Runs a menu scene on simulated time, in fixed steps of 0.05 s, and checks the manager's state
// and the shown panel after a sequence of calls. A test calls Load first, or after seeding the
// prefs, then mixes calls on the manager and the menus with Wait. Both accessors look the scene's
// objects up again on each call, so they still answer for the right scene after a reload has
// replaced it.
constexpr float kDt = 0.05f;

class GameManagerTest : public RuntimeTest {
  protected:
    void Load(MenuSceneSettings settings = {}) {
        LoadMenuScene(rt, settings);
        Step(1, kDt);
    }
    // Fetch this again after a reload instead of keeping the reference: a new scene comes with a
    // new manager.
    GameManager& game() { return *MenuObjects().game; }
    // Empty when no panel is shown.
    std::optional<PanelType> panel() { return MenuObjects().menus->shownPanel(); }
    void Wait(float seconds) { Simulate(seconds, kDt); }

    LogCapture log;
};

TEST_F(GameManagerTest, StartsInStartedWithTheGamePlayPanel) {
    Load();
    EXPECT_EQ(game().gameState(), GameState::Started);
    EXPECT_EQ(panel(), PanelType::GamePlay);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);  // every manager was in the scene
}

// The wait function is passed in so that a row's lambda, which captures nothing, can let time pass
// between its calls.
struct FlowCase {
    std::string name;
    std::function<void(GameManager&, std::function<void(float)> wait)> events;
    GameState state;
    std::optional<PanelType> panel;  // after everything has settled
};

TEST_F(GameManagerTest, StateTable) {
    const FlowCase cases[] = {
        {"loss", [](GameManager& g, auto) { g.GameOver(); }, GameState::GameOver, PanelType::GameOver},
        {"win", [](GameManager& g, auto) { g.GameFinished(1.0f); }, GameState::GameFinished,
         PanelType::GameFinished},
        {"finish after a loss is ignored",
         [](GameManager& g, auto) {
             g.GameOver();
             g.GameFinished(0.0f);
         },
         GameState::GameOver, PanelType::GameOver},
        {"loss after a finish is ignored",
         [](GameManager& g, auto) {
             g.GameFinished(0.5f);
             g.GameOver();
         },
         GameState::GameFinished, PanelType::GameFinished},
        {"start while started is ignored",
         [](GameManager& g, auto) {
             MenuObjects().menus->DisableTutorial();
             g.StartGame();  // no refresh: the dismissed hint stays hidden
         },
         GameState::Started, PanelType::GamePlay},
        {"start after a loss plays again",
         [](GameManager& g, auto wait) {
             g.GameOver();
             wait(4.0f);
             g.StartGame();
         },
         GameState::Started, PanelType::GamePlay},
        {"start after a win plays again",
         [](GameManager& g, auto wait) {
             g.GameFinished(0.0f);
             wait(0.2f);
             g.StartGame();
         },
         GameState::Started, PanelType::GamePlay},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a newly loaded scene, so the state one row ends in does not decide the
        // next.
        Load();
        c.events(game(), [this](float s) { Wait(s); });
        // Longer than the finish delays in the table, so a switch that should have been ignored
        // would have shown by now.
        Wait(5.0f);
        EXPECT_EQ(game().gameState(), c.state);
        EXPECT_EQ(panel(), c.panel);
        // State and panel come out the same whether or not the second StartGame ran, so this row
        // needs the dismissed hint as its evidence.
        if (c.name == "start while started is ignored") {
            EXPECT_FALSE(MenuObjects().tutorialPanel->activeSelf());
        }
    }
}

TEST_F(GameManagerTest, GameOverPanelFollowsAfterUiDelayTimeAndOnlyOnce) {
    Load({.uiDelayTime = 1.5f});
    game().GameOver();
    Wait(1.0f);
    game().GameOver();  // a second cut report during the wait schedules nothing more
    EXPECT_EQ(panel(), PanelType::GamePlay);
    // Reaches 1.4 s, two steps short of the 1.5 s delay; the next wait ends two steps past it.
    Wait(0.4f);
    EXPECT_EQ(panel(), PanelType::GamePlay);
    Wait(0.2f);  // 1.6 s after the first call
    EXPECT_EQ(panel(), PanelType::GameOver);
    // Hidden by hand so that a second switch would be noticed: one scheduled by the second call
    // would fall due 2.5 s after the first, well inside the wait.
    MenuObjects().gameOverPanel->SetActive(false);
    Wait(3.0f);
    EXPECT_EQ(panel(), std::nullopt);  // it does not come back
}

TEST_F(GameManagerTest, NextLevelBeforeTheFinishedPanelStopsTheSwitchAndReloads) {
    Load();
    game().GameFinished(2.0f);
    Wait(0.5f);
    const size_t loadsBefore = rt.scenes().loads().size();
    MenuObjects().menus->NextLevel();
    // Checked before the next step, so NextLevel itself must have stopped the switch.
    EXPECT_EQ(rt.scheduler().runningCount(), 0);  // the pending panel switch is gone
    Step(1, kDt);
    EXPECT_EQ(rt.scenes().loads().size(), loadsBefore + 1);
    EXPECT_EQ(rt.scenes().activeSceneNumber(), 1);
    EXPECT_EQ(game().gameState(), GameState::Started);  // a new manager in the new scene
    // Runs past the 2 s finish delay, when a surviving switch would have replaced the panel.
    Wait(3.0f);
    EXPECT_EQ(panel(), PanelType::GamePlay);
    EXPECT_FALSE(rt.prefs().HasKey(TextResources::KEY_GIFT_PROGRESS));  // the gift meter never ran
}

TEST_F(GameManagerTest, ReplayAfterALossReloadsTheScene) {
    Load({.uiDelayTime = 0.5f});
    game().GameOver();
    Wait(1.0f);
    MenuObjects().menus->ReplayLevel();
    Step(1, kDt);
    EXPECT_EQ(game().gameState(), GameState::Started);
    EXPECT_EQ(panel(), PanelType::GamePlay);
}

TEST_F(GameManagerTest, DeleteDataErasesTheStoreOnEveryStart) {
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, 7);
    rt.prefs().SetInt(TextResources::KEY_GIFT_PROGRESS, 2);
    Load();
    // The fallback of 1 differs from 7, so a lost key cannot pass.
    EXPECT_EQ(rt.prefs().GetInt(TextResources::KEY_GAME_LEVEL, 1), 7);  // kept without the flag

    Load({.deleteData = true});
    EXPECT_FALSE(rt.prefs().HasKey(TextResources::KEY_GAME_LEVEL));
    EXPECT_FALSE(rt.prefs().HasKey(TextResources::KEY_GIFT_PROGRESS));
    EXPECT_EQ(MenuObjects().menus->giftProgressCount(), 0);
    EXPECT_EQ(MenuObjects().levelLabel->text, "Level 1");
    // A value written while the game runs lasts until the next start, here the reload that
    // NextLevel asks for.
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, 3);
    MenuObjects().menus->NextLevel();
    Step(1, kDt);
    EXPECT_FALSE(rt.prefs().HasKey(TextResources::KEY_GAME_LEVEL));
}

}  // namespace
}  // namespace pulpline::test
