// MenuManager: the panel switch, the gift meter over four wins with its "{0:N0}%" header, the tutorial
// hint's dismissal, and the collect pop-up.
#include "game/ui/menu_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/prefs.h"
#include "game/core/text_resources.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kDt = 1.0f / 32;  // exact in binary: the meter's second lands on a frame

// Stands in for a finger at a fixed spot: a test changes `held`, and the runtime samples it in the
// frames that follow.
struct Pointer : InputSource {
    bool held = false;
    void Sample(InputState& s, int, float) override { s.SetPointer(held, {540, 400}); }
};

class MenuManagerTest : public RuntimeTest {
  protected:
    MenuManagerTest() { rt.SetInputSource(&pointer); }
    // Not done in the constructor, so that a test can first store a gift counter for the scene to
    // read.
    void Load() {
        LoadMenuScene(rt);
        Step(1, kDt);
    }
    MenuManager& menus() { return *MenuObjects().menus; }
    void Wait(float seconds) { Simulate(seconds, kDt); }
    // One frame down and one frame up, so the release is sampled as well and the next call counts
    // as a new press.
    void Press() {
        pointer.held = true;
        Step(1, kDt);
        pointer.held = false;
        Step(1, kDt);
    }

    Pointer pointer;
    LogCapture log;
};

TEST_F(MenuManagerTest, FourWinsFillTheGiftMeterAndWrapTheCounter) {
    // `stored` is the counter expected in the preferences once the panel is up, `fill` the level
    // at which the meter ends. The counter runs 0, 1, 2, 3 and the fourth win fills the meter
    // while writing 0.
    struct Win {
        const char* caption;
        const char* startHeader;
        const char* endHeader;
        float fill;
        int stored;
    };
    const Win wins[] = {{"Next", "0%", "25%", 0.25f, 1},
                        {"Next", "25%", "50%", 0.5f, 2},
                        {"Next", "50%", "75%", 0.75f, 3},
                        {"Collect", "75%", "100%", 1.0f, 0}};
    Load();
    for (const Win& w : wins) {
        SCOPED_TRACE(w.endHeader);
        MenuObjects().game->GameFinished(0.5f);
        // Sixteen frames of 1/32 s are exactly the delay given to GameFinished: the panel has just
        // appeared and the meter has not moved.
        Wait(0.5f);
        EXPECT_EQ(menus().shownPanel(), PanelType::GameFinished);
        EXPECT_EQ(MenuObjects().caption->text, w.caption);
        // The new count is stored as soon as the panel shows, before the meter has grown.
        EXPECT_EQ(rt.prefs().GetInt(TextResources::KEY_GIFT_PROGRESS, -1), w.stored);
        // The meter starts at the previous quarter, pauses a quarter second, then grows for one.
        EXPECT_EQ(MenuObjects().header->text, w.startHeader);
        // The quarter second of pause plus half of the growth leaves the fill strictly between two
        // quarters, for the first win between 0 and 0.25.
        Wait(0.25f + 0.5f);
        EXPECT_GT(MenuObjects().giftImage->fillAmount, w.fill - 0.25f);
        EXPECT_LT(MenuObjects().giftImage->fillAmount, w.fill);
        // With the half second before, this makes 1.1 s of growth time, past the full second.
        Wait(0.6f);
        EXPECT_FLOAT_EQ(MenuObjects().giftImage->fillAmount, w.fill);
        EXPECT_EQ(MenuObjects().header->text, w.endHeader);
        // The reload replaces the scene's objects, which is why the test asks menus() and
        // MenuObjects() again each time and keeps no pointers across it.
        menus().NextLevel();
        Step(1, kDt);
        EXPECT_EQ(menus().giftProgressCount(), w.stored);  // the new scene reads it back
    }
}

TEST_F(MenuManagerTest, ALossDoesNotMoveTheCounter) {
    rt.prefs().SetInt(TextResources::KEY_GIFT_PROGRESS, 2);
    // Loaded directly to pass a short UI delay, so the half second below is enough for the panel
    // to appear.
    LoadMenuScene(rt, {.uiDelayTime = 0.1f});
    Step(1, kDt);
    MenuObjects().game->GameOver();
    Wait(0.5f);
    EXPECT_EQ(menus().shownPanel(), PanelType::GameOver);
    menus().ReplayLevel();
    Step(1, kDt);
    EXPECT_EQ(menus().giftProgressCount(), 2);
    EXPECT_EQ(rt.prefs().GetInt(TextResources::KEY_GIFT_PROGRESS, -1), 2);
}

TEST_F(MenuManagerTest, AStoredCounterOutsideItsRangeIsClamped) {
    // The counter's range is 0 to 3, so 9 is read as 3.
    rt.prefs().SetInt(TextResources::KEY_GIFT_PROGRESS, 9);
    Load();
    EXPECT_EQ(menus().giftProgressCount(), 3);
    menus().ShowGameFinishUI();  // still the fourth step: full, then back to 0
    EXPECT_EQ(MenuObjects().caption->text, "Collect");
    EXPECT_EQ(rt.prefs().GetInt(TextResources::KEY_GIFT_PROGRESS, -1), 0);
}

TEST(MenuPercent, FormatsWholeNumbersWithGroupSeparators) {
    // The edge cases are 99.5, which rounds up to 100, and -0.4, which rounds to zero and must not
    // keep its minus sign.
    const std::pair<float, const char*> cases[] = {
        {0, "0%"},           {25, "25%"},          {99.4f, "99%"},     {99.5f, "100%"},
        {1234.4f, "1,234%"}, {1e6f, "1,000,000%"}, {-1500, "-1,500%"}, {-0.4f, "0%"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(MenuManager::FormatPercent(value), text) << value;
}

TEST_F(MenuManagerTest, TutorialHintIsDismissedOnlyByAPressWhilePlaying) {
    Load();
    GameObject* hint = MenuObjects().tutorialPanel.get();
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(MenuObjects().levelLabel->text, "Level 1");

    MenuObjects().game->GameOver();
    Press();  // not Started: the hint stays
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_FALSE(menus().tutorialDismissed());

    // The same press as before; the game state is what makes it count this time.
    MenuObjects().game->StartGame();
    Press();
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(menus().tutorialDismissed());

    // Showing the gameplay panel again brings it back, even though it was dismissed.
    menus().TogglePanel(PanelType::GamePlay, true);
    EXPECT_TRUE(hint->activeSelf());
    Press();
    EXPECT_FALSE(hint->activeSelf());
}

TEST_F(MenuManagerTest, HidingAPanelLeavesTheOthersAlone) {
    Load();
    menus().TogglePanel(PanelType::Menu, true);
    EXPECT_EQ(menus().shownPanel(), PanelType::Menu);
    EXPECT_FALSE(MenuObjects().gamePlayPanel->activeSelf());
    // Switched on directly, past the manager, so that three panels are active and hiding one can
    // be seen to leave the other two alone.
    MenuObjects().gamePlayPanel->SetActive(true);
    MenuObjects().gameOverPanel->SetActive(true);
    menus().TogglePanel(PanelType::GameOver, false);
    EXPECT_FALSE(MenuObjects().gameOverPanel->activeSelf());
    EXPECT_TRUE(MenuObjects().menuPanel->activeSelf());
    EXPECT_TRUE(MenuObjects().gamePlayPanel->activeSelf());
    menus().TogglePanel(static_cast<PanelType>(9), true);  // not a panel: nothing
    EXPECT_TRUE(MenuObjects().menuPanel->activeSelf());
    // Switching panels alone writes no gift counter.
    EXPECT_EQ(rt.prefs().HasKey(TextResources::KEY_GIFT_PROGRESS), false);
}

TEST_F(MenuManagerTest, CollectPopUpShowsTheFirstMatchingGiftPicture) {
    Load();
    EXPECT_FALSE(MenuObjects().collectPopUp->activeSelf());
    menus().ShowCollectPopUp(2);
    EXPECT_TRUE(MenuObjects().collectPopUp->activeSelf());
    EXPECT_EQ(MenuObjects().collectImage->sprite, Sprite("gift_2"));
    menus().ShowCollectPopUp(42);  // no entry: the picture stays
    EXPECT_EQ(MenuObjects().collectImage->sprite, Sprite("gift_2"));
    EXPECT_EQ(menus().GetInputJoystick(), nullptr);  // none in this scene
}

}  // namespace
}  // namespace pulpline::test
