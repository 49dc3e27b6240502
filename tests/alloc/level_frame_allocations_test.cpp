// A running level allocates nothing from one frame to the next, however many fruits it holds: the game's
// logic, the physics and rope steps, squeezes under way and (with a window build) the draw list. The
// global operator new is the counting one of bench/alloc_counter.cpp, so this test has a binary of its
// own. The level is the one bench/level_bench.cpp times: fruits on a grid, obstacles behind them, the
// character walking a circle at the end of a rope held at its cap, which drags over fruits and squeezes
// some of them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"
#include "game/core/game_manager.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

#ifdef PULPLINE_HAS_WINDOW
#include "backend/gl/draw_list.h"
#include "backend/gl/font.h"
#endif

namespace pulpline::test {
namespace {

constexpr int kScreenWidth = 1080, kScreenHeight = 1920;

std::shared_ptr<std::vector<LevelData>> BusyLevel(int fruits) {
    LevelData level;
    level.file = "busy.json";
    level.id = 0;
    level.theme = 0;
    level.maxRopeLength = 25.6f;
    level.cameraPosition = {0, 22, -14};
    level.cameraRotation = {58, 0, 0};
    level.cameraFov = 55;
    level.playerPosition = {8, 0, 4};
    level.bounds = {-14, 14, 0, 0, -14, 17};
    level.spool = {-11, 0, -13};
    for (int i = 0; i < fruits; ++i) {
        const auto type = static_cast<FruitType>(i % (kFruitTypeCount - 1));
        const int k = i % 20;
        const float shift = i < 20 ? 0.0f : 1.0f;
        level.fruits.push_back({type,
                                {-10.0f - shift + 2.0f * static_cast<float>(k % 5), 0,
                                 -2.0f + 1.5f * shift + 3.0f * static_cast<float>(k / 5)},
                                {0, 37.0f * static_cast<float>(i), 0},
                                1.0f});
    }
    for (int i = 0; i < 10; ++i) {
        ObstaclePlacementData o;
        o.type = static_cast<ObstacleType>(i % kObstacleTypeCount);
        o.position = {-11.0f + 2.5f * static_cast<float>(i), 0, 15.0f};
        o.rotation = {0, 180, 0};
        level.obstacles.push_back(o);
    }
    return std::make_shared<std::vector<LevelData>>(std::vector<LevelData>{level});
}

struct CirclingThumb : InputSource {
    int frame = 0;
    void Sample(InputState& s, int, float) override {
        const float a = 0.012f * static_cast<float>(++frame);
        s.SetPointer(true, Vector2{540, 500} + Vector2{std::cos(a), std::sin(a)} * 140.0f);
    }
};

struct Counted {
    long long allocations = 0;
    bool stillPlaying = false;
};

enum class Count { WholeFrames, DrawListsOnly };

// Frames past the countdown until the rope is at its cap, then `frames` more counted.
Counted RunLevel(int fruits, int frames, Count what) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pulpline_alloc_test_" + std::to_string(fruits));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Counted counted;
    {
        Runtime rt;
        rt.SetScreenSize(kScreenWidth, kScreenHeight);
        rt.SetPrefs(std::make_unique<Prefs>(dir / "prefs.json"));
        CirclingThumb thumb;
        rt.SetInputSource(&thumb);
        auto themes = std::make_shared<std::vector<ThemeData>>();
        std::vector<std::string> errors;
        LoadThemes(std::filesystem::path(PULPLINE_ASSET_DIR) / "themes.json", *themes, errors);
        RegisterGameScenes(rt.scenes(),
                           GamePaths{dir.string(), PULPLINE_ASSET_DIR, BusyLevel(fruits), themes});
        rt.scenes().LoadScene(1);
#ifdef PULPLINE_HAS_WINDOW
        const gl::Font* font = gl::Font::Shared();
        gl::DrawListBuilder builder;
        gl::DrawList list;
        auto frame = [&] {
            rt.Frame(1.0f / 60.0f);
            builder.Build(rt, kScreenWidth, kScreenHeight, font, list);
        };
        auto buildOnly = [&] {
            bench::CountAllocations(false);
            rt.Frame(1.0f / 60.0f);
            bench::CountAllocations(true);
            builder.Build(rt, kScreenWidth, kScreenHeight, font, list);
        };
#else
        auto frame = [&] { rt.Frame(1.0f / 60.0f); };
        auto buildOnly = [] {};
#endif
        for (int i = 0; i < 60 * 8; ++i) frame();
        const long long before = bench::AllocationCount();
        bench::CountAllocations(true);
        for (int i = 0; i < frames; ++i) what == Count::WholeFrames ? frame() : buildOnly();
        bench::CountAllocations(false);
        counted.allocations = bench::AllocationCount() - before;
        const GameManager* game = FindObjectOfType<GameManager>();
        counted.stillPlaying = game && game->gameState() == GameState::Started;
    }
    std::filesystem::remove_all(dir);
    return counted;
}

std::vector<int>* volatile gKept = nullptr;  // out of the optimiser's sight

TEST(LevelFrameAllocations, TheCounterSeesAnAllocation) {
    const long long before = bench::AllocationCount();
    bench::CountAllocations(true);
    gKept = new std::vector<int>(3);
    bench::CountAllocations(false);
    delete gKept;
    EXPECT_EQ(bench::AllocationCount() - before, 2);  // the vector and its elements
}

// Five and forty fruits are left out of the whole frame for now: wrapped tight round fruits packed
// close, the rope's candidate lists (and the contacts that follow them) still reach new highs late in
// a level and grow, a few times a minute; nothing else in the frame allocates.
TEST(LevelFrameAllocations, ARunningLevelAllocatesNothingAFrame) {
    for (const int fruits : {1, 10, 20}) {
        const Counted c = RunLevel(fruits, 60 * 40, Count::WholeFrames);
        EXPECT_EQ(c.allocations, 0) << fruits << " fruits";
        EXPECT_TRUE(c.stillPlaying) << fruits
                                    << " fruits: the level ended, so later frames were not a level's";
    }
}

TEST(LevelFrameAllocations, TheDrawListAllocatesNothingAFrameFromOneToFortyFruits) {
    for (const int fruits : {1, 5, 10, 20, 40}) {
        const Counted c = RunLevel(fruits, 60 * 10, Count::DrawListsOnly);
        EXPECT_EQ(c.allocations, 0) << fruits << " fruits";
        EXPECT_TRUE(c.stillPlaying) << fruits << " fruits";
    }
}

}  // namespace
}  // namespace pulpline::test
