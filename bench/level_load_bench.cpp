// Loading a level of N fruits: the main scene built, the level cloned and its fruits handed out by the
// pools, up to its first frame, then the scene torn down. The time per fruit must stay flat as N grows
// to as many as a level may hold (per_fruit); the complexity fit should read O(N).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {
namespace {

// N fruits of every kind but the gift, on a grid 2.5 apart, in front of the character.
std::shared_ptr<std::vector<LevelData>> LevelOf(int fruits) {
    LevelData level;
    level.file = "load.json";
    level.id = 0;
    level.maxRopeLength = 20.0f;
    level.cameraPosition = {0, 22, -14};
    level.cameraRotation = {58, 0, 0};
    level.cameraFov = 55;
    level.playerPosition = {0, 0, -4};
    level.bounds = {-25, 25, 0, 0, -8, 45};
    level.spool = {0, 0, -6};
    for (int i = 0; i < fruits; ++i)
        level.fruits.push_back(
            {static_cast<FruitType>(i % (kFruitTypeCount - 1)),
             {-20.0f + 2.5f * static_cast<float>(i % 16), 0, 2.5f * static_cast<float>(i / 16)},
             {0, 0, 0},
             1.0f});
    return std::make_shared<std::vector<LevelData>>(std::vector<LevelData>{level});
}

void BM_LevelLoad(benchmark::State& state) {
    const int fruits = static_cast<int>(state.range(0));
    const auto levels = LevelOf(fruits);
    auto themes = std::make_shared<std::vector<ThemeData>>();
    std::vector<std::string> errors;
    LoadThemes(std::filesystem::path(PULPLINE_ASSET_DIR) / "themes.json", *themes, errors);
    for (auto _ : state) {
        Runtime rt;
        rt.SetPrefs(std::make_unique<Prefs>());
        RegisterGameScenes(rt.scenes(), GamePaths{"", PULPLINE_ASSET_DIR, levels, themes});
        rt.scenes().LoadScene(1);
        rt.Frame(1.0f / 60.0f);
        rt.Quit();
    }
    state.SetComplexityN(fruits);
    state.counters["per_fruit"] =
        benchmark::Counter(static_cast<double>(fruits),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelLoad)
    ->Name("LevelLoad")
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Arg(static_cast<int>(kMaxLevelElements))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace pulpline
