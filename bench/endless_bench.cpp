// Endless mode's cost. EndlessProof: what one offered level costs, generation and proof together,
// discarded candidates included, level after level of the chain from seed 1 (CPU time per level;
// discards per level). EndlessPlay/50: the game playing 50 endless levels with the autopilot while
// the next level is proven in the background, every game frame timed: mean_ms, p99_ms and max_ms of
// the whole frame (game, autopilot and proof slice), over_4ms and over_16ms count the frames past
// those marks; won_first counts levels won on their first try, waits the wins whose next level was not
// yet proven.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/autopilot/autopilot.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/level_history.h"
#include "game/core/theme_file.h"
#include "game/generator/endless_mode.h"

namespace pulpline {
namespace {

struct Shipped {
    std::shared_ptr<std::vector<LevelData>> levels = std::make_shared<std::vector<LevelData>>();
    std::shared_ptr<std::vector<ThemeData>> themes = std::make_shared<std::vector<ThemeData>>();
    Shipped() {
        const std::filesystem::path assets = PULPLINE_ASSET_DIR;
        std::vector<std::string> errors;
        LoadLevelSet(assets / "levels", *levels, errors);
        LoadThemes(assets / "themes.json", *themes, errors);
    }
    EndlessSettings Settings(uint32_t seed) const {
        EndlessSettings s;
        s.enabled = true;
        s.firstId = static_cast<int>(levels->size());
        s.startSeed = seed;
        s.runSeed = seed;
        s.themes = themes;
        return s;
    }
};

void BM_EndlessProof(benchmark::State& state) {
    const Shipped shipped;
    EndlessMode endless;
    endless.Configure(shipped.Settings(1));
    int id = -1;
    uint32_t seed = 0;
    for (auto _ : state) {
        endless.Playing(id, seed);
        const EndlessLevel& level = endless.ProvenNext();
        id = endless.IdOf(level.step);
        seed = level.seed;
    }
    state.counters["discards"] =
        benchmark::Counter(static_cast<double>(endless.discarded()), benchmark::Counter::kAvgIterations);
    state.counters["proof_frames"] =
        benchmark::Counter(static_cast<double>(endless.proofFrames()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EndlessProof)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_EndlessPlay(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const Shipped shipped;
    for (auto _ : state) {
        Runtime rt;
        rt.SetPrefs(std::make_unique<Prefs>());
        Autopilot pilot;
        rt.SetInputSource(&pilot);
        EndlessMode& endless = rt.Service<EndlessMode>();
        endless.Configure(shipped.Settings(1));
        endless.StartNow(rt.prefs());
        RegisterGameScenes(rt.scenes(), GamePaths{"", "", shipped.levels, shipped.themes});
        rt.scenes().LoadScene(0);
        const LevelHistory& history = rt.Service<LevelHistory>();
        std::vector<double> ms;
        ms.reserve(60 * 90 * static_cast<size_t>(levels));
        int won = 0;
        for (long long f = 0; f < 60LL * 300 * levels && won < levels; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            rt.Frame(1.0f / 60.0f);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            won = static_cast<int>(
                std::count_if(history.records().begin(), history.records().end(),
                              [](const LevelRecord& r) { return r.won == std::optional<bool>(true); }));
        }
        int firstTry = 0;
        std::map<int, bool> seen;  // level id -> its first try was a win
        for (const LevelRecord& r : history.records())
            if (seen.emplace(r.id, r.won == std::optional<bool>(true)).second &&
                r.won == std::optional<bool>(true))
                ++firstTry;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : ms) sum += v;
        state.counters["levels"] = won;
        state.counters["won_first"] = firstTry;
        state.counters["lost"] = static_cast<double>(history.records().size()) - won;
        state.counters["waits"] = endless.waits();
        state.counters["discards"] = endless.discarded();
        state.counters["frames"] = static_cast<double>(ms.size());
        state.counters["mean_ms"] = ms.empty() ? 0 : sum / static_cast<double>(ms.size());
        state.counters["p99_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
        state.counters["max_ms"] = sorted.empty() ? 0 : sorted.back();
        state.counters["over_4ms"] =
            static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 4.0; }));
        state.counters["over_16ms"] =
            static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.7; }));
        rt.Quit();
    }
}
BENCHMARK(BM_EndlessPlay)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pulpline
