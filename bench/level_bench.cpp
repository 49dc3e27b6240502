// A whole frame of a busy running level: logic, the physics steps with the rope, and the draw list the
// renderer would upload (no GL context). The level has 20 fruits (or the count in the row's name) and 10
// obstacles; the character walks a slow circle in open floor at the end of a rope 25.6 units long (about
// 170 particles) held at its cap. allocs counts heap allocations per frame once the level runs.
#ifdef PULPLINE_HAS_WINDOW

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "backend/gl/draw_list.h"
#include "backend/gl/font.h"
#include "bench/alloc_counter.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/prefs/prefs.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"
#include "game/core/game_manager.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {
namespace {

constexpr int kScreenWidth = 1080, kScreenHeight = 1920;

// Fruits on a grid in the left half (past 20, a second grid between the first one's rows), obstacles in
// a row behind them, the character's walk in the right half.
std::shared_ptr<std::vector<LevelData>> BusyLevel(int fruits) {
    LevelData level;
    level.file = "busy.json";
    level.id = 0;
    level.theme = 0;
    level.maxRopeLength = 25.6f;
    level.cameraPosition = {0, 22, -14};
    level.cameraRotation = {58, 0, 0};
    level.cameraFov = 55;
    // The rope starts laid straight from the spool, about 25.5 units: some 510 particles.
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
        const auto type = static_cast<ObstacleType>(i % kObstacleTypeCount);
        ObstaclePlacementData o;
        o.type = type;
        o.position = {-11.0f + 2.5f * static_cast<float>(i), 0, 15.0f};
        o.rotation = {0, 180, 0};
        level.obstacles.push_back(o);
    }
    return std::make_shared<std::vector<LevelData>>(std::vector<LevelData>{level});
}

// A thumb circling the joystick: the character walks a circle of about 5 units radius.
struct CirclingThumb : InputSource {
    int frame = 0;
    void Sample(InputState& s, int, float) override {
        const float a = 0.012f * static_cast<float>(++frame);
        s.SetPointer(true, Vector2{540, 500} + Vector2{std::cos(a), std::sin(a)} * 140.0f);
    }
};

void RunLevelFrames(benchmark::State& state, int fruits) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pulpline_level_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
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
        // Past the countdown, then walking until the rope has paid out to its cap.
        // The draw list is built in every warm-up frame too, so its buffers have grown by then.
        const gl::Font* font = gl::Font::Shared();
        gl::DrawListBuilder builder;
        gl::DrawList list;
        for (int i = 0; i < 60 * 8; ++i) {
            rt.Frame(1.0f / 60.0f);
            builder.Build(rt, kScreenWidth, kScreenHeight, font, list);
        }
        const Rope* rope = FindObjectOfType<Rope>();
        const long long before = bench::AllocationCount();
        for (auto _ : state) {
            bench::CountAllocations(true);
            rt.Frame(1.0f / 60.0f);
            builder.Build(rt, kScreenWidth, kScreenHeight, font, list);
            bench::CountAllocations(false);
            benchmark::DoNotOptimize(list.batches.data());
        }
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                      benchmark::Counter::kAvgIterations);
        state.counters["particles"] = rope ? rope->particleCount() : 0;
        const GameManager* game = FindObjectOfType<GameManager>();
        state.counters["playing"] = game && game->gameState() == GameState::Started;
        state.counters["state"] = game ? static_cast<int>(game->gameState()) : -1;
        state.counters["drawCalls"] = list.drawCallCount();
    }
    std::filesystem::remove_all(dir);
}
void BM_LevelFrame(benchmark::State& state) { RunLevelFrames(state, 20); }
BENCHMARK(BM_LevelFrame)->Name("LevelFrame")->Unit(benchmark::kMicrosecond);

// The same frame as the fruits grow in number.
void BM_LevelFrameFruits(benchmark::State& state) { RunLevelFrames(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_LevelFrameFruits)
    ->Name("LevelFrame/fruits")
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pulpline

#endif  // PULPLINE_HAS_WINDOW
