// LevelsManager and LevelController on small hand-made level templates: which id is cloned, what a
// win and a loss save and report, the override, one end per level, fruit counting and fireworks, and
// the theme's fallback and rope colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

#include "engine/prefs/prefs.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/effects_pool_builder.h"
#include "game/core/level_controller.h"
#include "game/core/levels_manager.h"
#include "game/core/text_resources.h"
#include "game/core/theme_manager.h"
#include "game/effects/effects_manager.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// What a test may vary about the scene. Load stores it in Current, and BuildScene reads it from
// there on each load of the scene, so a reload inside a test gets the same setup.
struct LevelSetup {
    int levels = 3;
    // With -1 nothing is overridden and the stored id decides.
    int overrideLevel = -1;
    int fireworks = 0;
    bool gift = false;
    int themeID = 0;
};

LevelSetup& Current() {
    static LevelSetup s;
    return s;
}

// Templates: a LevelController with two fruit placements of no kind the pools know (none are
// handed out) and `fireworks` spots.
std::vector<std::unique_ptr<GameObject>>& Templates() {
    // Owns the templates. LevelsManager gets only raw pointers to them, so they have to stay here
    // as long as its scene may clone one.
    static std::vector<std::unique_ptr<GameObject>> t;
    return t;
}

// The order matters: the menu scene comes first because the level label is taken from it, and the
// levels object is switched on last, when the effects pool, the themes and its own fields are in
// place.
void BuildScene() {
    BuildMenuScene();
    BuildEffectsPool();
    auto floorMat = Material::Create("Floor0");
    auto ropeMat = Material::Create("Rope0", Color::white());
    auto* themes = GameObject::Create("Themes")->AddComponent<ThemeManager>();
    // The rope material starts white while the theme's colour is (10, 20, 30), so the theme test
    // can tell that the colour was really set.
    themes->themes = {{0, floorMat, ropeMat, Color::Rgb(10, 20, 30), std::nullopt}};

    Templates().clear();
    GameObject* g = GameObject::Create("Levels");
    // Kept inactive until the list of levels is filled, so that the manager never goes active with
    // nothing to choose from.
    g->SetActive(false);
    auto* levels = g->AddComponent<LevelsManager>();
    levels->overrideCurrentLevel = Current().overrideLevel;
    levels->gameLevelTMP = MenuObjects().levelLabel;
    for (int id = 0; id < Current().levels; ++id) {
        auto root = GameObject::CreateTemplate("Level");
        auto* level = root->AddComponent<LevelController>();
        // Two placements make two squeezed fruits the winning count.
        level->fruitElementsConfigs.resize(2);
        level->isGiftLevel = Current().gift;
        level->themeID = Current().themeID;
        auto* floor = GameObject::Create("Floor", root->transform())->AddComponent<MeshRenderer>();
        level->floorMesh = floor;
        for (int f = 0; f < Current().fireworks; ++f) {
            GameObject* spot = GameObject::Create("Spot", root->transform());
            spot->transform()->SetPosition({static_cast<float>(f), 0, 0});
            level->fireworkPlacements.push_back(spot->transform());
        }
        // The id is the loop index, so three levels have ids 0 to 2. The raw pointer must be taken
        // before the move below, which leaves root null.
        levels->levelModels.push_back({"L", id, root.get(), {}});
        Templates().push_back(std::move(root));
    }
    g->SetActive(true);
}

class LevelProgressionTest : public RuntimeTest {
  protected:
    // The setup is stored before the scene loads, since the builder reads it. Saved values a test
    // wants to start from must be in the prefs before this call.
    void Load(LevelSetup s = {}) {
        Current() = s;
        SceneSettings() = {};
        rt.scenes().Register(1, BuildScene);
        rt.scenes().LoadScene(1);
        Step(2);
    }
    LevelsManager& levels() { return *FindObjectOfType<LevelsManager>(); }
    // Dereferences the current model, so it may be used only when a level was spawned.
    LevelController& level() { return *levels().currentLevelModel->levelController; }
    GameState state() { return FindObjectOfType<GameManager>()->gameState(); }
    // The fallback of -1 tells a key that was never written from a stored 0, which is a real level
    // id.
    int Stored(const char* key) { return rt.prefs().GetInt(key, -1); }
};

TEST_F(LevelProgressionTest, EmptyStoreClonesIdZeroLabelledOne) {
    Load();
    ASSERT_TRUE(levels().currentLevelModel.has_value());
    EXPECT_EQ(levels().currentLevelModel->levelID, 0);
    EXPECT_EQ(MenuObjects().levelLabel->text, "Level 1");
    EXPECT_EQ(levels().GetCurrentLevel(), 1);
}

// Ids run from 0 to 2 here, so winning id 2 wraps to 0, while the number shown to the player goes
// on from 3 to 4.
TEST_F(LevelProgressionTest, CompletingTheLastIdStoresIdZeroAndTheNextNumber) {
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL_ID, 2);
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, 3);
    Load();
    EXPECT_EQ(levels().currentLevelModel->levelID, 2);
    levels().OnLevelFinish(true);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL_ID), 0);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL), 4);
    EXPECT_EQ(state(), GameState::GameFinished);
    // A cut reported after the win changes nothing.
    levels().OnLevelFinish(false);
    EXPECT_EQ(state(), GameState::GameFinished);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL), 4);
}

TEST_F(LevelProgressionTest, AWinSavesTheNextIdAndNumberInOneWrite) {
    // Two saves would leave the id advanced and the number not to a kill between them, for good.
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("pulpline_win_save_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    rt.SetPrefs(std::make_unique<Prefs>(dir / "prefs.json"));
    // Written before the hook is set, so this save is not counted among those of the win.
    rt.prefs().SetInts({{TextResources::KEY_GAME_LEVEL_ID, 1}, {TextResources::KEY_GAME_LEVEL, 5}});
    Load();
    std::vector<std::map<std::string, int>> saved;  // the file after each write
    rt.prefs().SetSavedHook([&](bool ok) {
        EXPECT_TRUE(ok);
        // A new Prefs on the same path reads what is on disk, not what the running store holds in
        // memory.
        saved.push_back(Prefs(dir / "prefs.json").values());
    });
    levels().OnLevelFinish(true);
    const std::map<std::string, int> next = {{TextResources::KEY_GAME_LEVEL_ID, 2},
                                             {TextResources::KEY_GAME_LEVEL, 6}};
    // One map means one write. Separate saves would add an earlier map with only one of the two
    // values moved on.
    EXPECT_EQ(saved, (std::vector<std::map<std::string, int>>{next}));
    EXPECT_EQ(levels().GetCurrentLevel(), 6);
    // The hook holds a reference to the local list, so it is taken off before the test returns.
    rt.prefs().SetSavedHook(nullptr);
    fs::remove_all(dir);
}

TEST_F(LevelProgressionTest, AFailureStoresNothingAndEndsOnce) {
    Load();
    levels().OnLevelFinish(false);
    levels().OnLevelFinish(true);
    EXPECT_EQ(state(), GameState::GameOver);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL_ID), -1);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL), -1);
}

// The next id follows the level played: the override plays id 1, so 2 is stored, though the store
// was empty. The reload then plays id 1 again despite the stored 2.
TEST_F(LevelProgressionTest, OverrideWinsOnEveryLoadButTheWinStillAdvancesTheStore) {
    Load({.levels = 3, .overrideLevel = 1});
    EXPECT_EQ(levels().currentLevelModel->levelID, 1);
    levels().OnLevelFinish(true);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL_ID), 2);
    rt.scenes().LoadScene(1);
    Step(2);
    EXPECT_EQ(levels().currentLevelModel->levelID, 1);
    EXPECT_EQ(levels().GetCurrentLevel(), 2);
}

// An unknown id leaves the model empty and does not fall back to id 0.
TEST_F(LevelProgressionTest, AnIdNoLevelHasSpawnsNothing) {
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL_ID, 7);
    Load();
    EXPECT_FALSE(levels().currentLevelModel.has_value());
    levels().OnLevelFinish(true);  // nothing to tell; the store still advances
}

// The repeated 5 leaves the count at 1. The 6 makes it 2, equal to the placements, and the level
// finishes by itself, storing id 1.
TEST_F(LevelProgressionTest, FruitsAreCountedOnceAndTheLastOneWins) {
    Load();
    level().OnSqueezeFruit(5);
    level().OnSqueezeFruit(5);
    EXPECT_EQ(level().squeezedObjectCount, 1);
    EXPECT_EQ(state(), GameState::Started);
    level().OnSqueezeFruit(6);
    EXPECT_EQ(level().squeezedObjectCount, 2);
    EXPECT_EQ(state(), GameState::GameFinished);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL_ID), 1);
}

TEST_F(LevelProgressionTest, CompletionLaunchesOneFireworkPerSpotInOrder) {
    Load({.fireworks = 3});
    auto* effects = FindObjectOfType<EffectsManager>();
    ASSERT_NE(effects, nullptr);
    auto active = [&] {
        int n = 0;
        // The object is tested before its state is read, and each true adds one.
        for (const EffectModel& m : effects->spawned(EffectType::Firework))
            n += m.obj && m.obj->activeInHierarchy();
        return n;
    };
    EXPECT_EQ(active(), 0);
    levels().OnLevelFinish(true);
    EXPECT_EQ(active(), 3);
}

// Completion still saves the next id, but the state stays Started. The three simulated seconds
// give a delayed finish panel time to show up.
TEST_F(LevelProgressionTest, AGiftLevelStaysStartedAtItsCompletion) {
    Load({.gift = true});
    levels().OnLevelFinish(true);
    EXPECT_EQ(state(), GameState::Started);
    EXPECT_EQ(Stored(TextResources::KEY_GAME_LEVEL_ID), 1);
    Simulate(3.0f);
    EXPECT_NE(MenuObjects().menus->shownPanel(), PanelType::GameFinished);
}

// Only theme 0 exists in this scene, so 9 has no match.
TEST_F(LevelProgressionTest, AnUnknownThemeFallsBackToThemeZeroAndResetsTheRopeColour) {
    Load({.themeID = 9});
    const ThemeManager* themes = FindObjectOfType<ThemeManager>();
    EXPECT_EQ(themes->currentTheme, 0);
    EXPECT_EQ(level().floorMesh->sharedMaterial, themes->themes[0].floorMaterial);
    EXPECT_EQ(themes->themes[0].ropeMaterial->color(), Color::Rgb(10, 20, 30));
}

}  // namespace
}  // namespace pulpline::test
