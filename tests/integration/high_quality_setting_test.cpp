// The settings panel's High Quality switch: it holds the picture at the quality ladder's top step
// (RenderSettings, which the window reads every frame), is stored beside the other settings, and a
// relaunch keeps it.
#include <gtest/gtest.h>

#include "engine/render/render_settings.h"
#include "game/core/game_settings.h"
#include "game/ui/menu_manager.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

bool Pinned(GameHarness& game) { return game.rt().Service<RenderSettings>().highQualityPinned; }

TEST(HighQualitySettingTest, TheSwitchHoldsHighQualityIsStoredAndSurvivesARelaunch) {
    GameHarness game({{"000.json", OneOrange()}});
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_FALSE(Pinned(game)) << "off until the player asks: the ladder keeps the frame rate";
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    const MenuManager* menus = FindObjectOfType<MenuManager>();
    EXPECT_EQ(menus->highQualityText->text, "High Quality: Off");
    ASSERT_TRUE(game.TapButton("HighQualityButton"));
    EXPECT_TRUE(Pinned(game));
    EXPECT_EQ(menus->highQualityText->text, "High Quality: On");
    EXPECT_EQ(game.prefs().GetInt(GameSettings::KEY_HIGH_QUALITY_ON, -1), 1);

    game.Relaunch();
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_TRUE(Pinned(game));
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    menus = FindObjectOfType<MenuManager>();
    EXPECT_EQ(menus->highQualityText->text, "High Quality: On");
    ASSERT_TRUE(game.TapButton("HighQualityButton"));
    EXPECT_FALSE(Pinned(game));
    EXPECT_EQ(game.prefs().GetInt(GameSettings::KEY_HIGH_QUALITY_ON, -1), 0);

    // A hand-edited value other than 1 does not hold the costly picture.
    game.prefs().SetInt(GameSettings::KEY_HIGH_QUALITY_ON, 7);
    game.Relaunch();
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_FALSE(Pinned(game));
}

}  // namespace
}  // namespace pulpline::test
