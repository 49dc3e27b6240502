// The autopilot's cost. AutopilotPlan: planning a shipped level from its start (order, directions,
// turns and the check of the rope's every position), on the snapshot read from the running scene.
// AutopilotFrame: whole frames of a shipped level played by the autopilot; steer_us is what its
// per-frame work (reading the scene, the rope model, following the route, the thumb) adds to a frame,
// over the frames in which it does not plan; plans counts the frames that planned; allocs counts heap
// allocations per frame in the per-frame work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/alloc_counter.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/autopilot/autopilot.h"
#include "game/autopilot/level_reader.h"
#include "game/autopilot/route_planner.h"
#include "game/content/game_scenes.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"
#include "game/core/level_file.h"
#include "game/core/levels_manager.h"
#include "game/core/text_resources.h"
#include "game/core/theme_file.h"

namespace pulpline {
namespace {

// A runtime playing shipped level `id` from a fresh start.
struct ShippedLevel {
    Runtime rt;
    std::shared_ptr<std::vector<LevelData>> levels = std::make_shared<std::vector<LevelData>>();
    std::shared_ptr<std::vector<ThemeData>> themes = std::make_shared<std::vector<ThemeData>>();

    explicit ShippedLevel(int id, InputSource* input) {
        const std::filesystem::path assets = PULPLINE_ASSET_DIR;
        std::vector<std::string> errors;
        LoadLevelSet(assets / "levels", *levels, errors);
        LoadThemes(assets / "themes.json", *themes, errors);
        rt.SetPrefs(std::make_unique<Prefs>());
        rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL_ID, id);
        rt.SetInputSource(input);
        RegisterGameScenes(rt.scenes(), GamePaths{"", assets.string(), levels, themes});
        rt.scenes().LoadScene(0);
    }
    void Frame() { rt.Frame(1.0f / 60.0f); }
    LevelController* level() const {
        const LevelsManager* m = FindObjectOfType<LevelsManager>();
        return m && m->currentLevelModel ? m->currentLevelModel->levelController.get() : nullptr;
    }
};

void BM_AutopilotPlan(benchmark::State& state) {
    ShippedLevel game(static_cast<int>(state.range(0)), nullptr);
    autopilot::LevelSnapshot snapshot;
    std::vector<Ref<Fruit>> fruits;
    for (int i = 0; i < 600; ++i) {
        game.Frame();
        if (LevelController* l = game.level(); l && autopilot::LevelReader::Read(*l, snapshot, fruits)) break;
    }
    if (snapshot.fruits.empty()) {
        state.SkipWithError("the level did not load");
        return;
    }
    autopilot::TautRope rope;
    rope.Reset(snapshot.spool, snapshot.player);
    autopilot::Route route;
    for (auto _ : state) {
        route = autopilot::RoutePlanner::Plan(snapshot, rope, snapshot.player);
        benchmark::DoNotOptimize(route.points.data());
    }
    state.counters["fruits"] = static_cast<double>(snapshot.fruits.size());
    state.counters["zones"] = static_cast<double>(snapshot.zones.size());
    state.counters["valid"] = route.valid ? 1 : 0;
}
// Level 11: five fruits and three props; 10: two spinners; 3: a post between two fruits.
BENCHMARK(BM_AutopilotPlan)->Arg(11)->Arg(10)->Arg(3)->Unit(benchmark::kMillisecond);

// Times the autopilot's work in each frame.
struct TimedAutopilot : InputSource {
    Autopilot pilot;
    double steerSeconds = 0.0;
    long long steerFrames = 0, planFrames = 0, allocs = 0;
    bool counting = false;

    void Sample(InputState& state, int frame, float time) override {
        const int plansBefore = pilot.stats().plans;
        const int levelBefore = pilot.stats().levelId;
        const long long allocsBefore = bench::AllocationCount();
        if (counting) bench::CountAllocations(true);
        const auto start = std::chrono::steady_clock::now();
        pilot.Sample(state, frame, time);
        const auto end = std::chrono::steady_clock::now();
        if (counting) bench::CountAllocations(false);
        if (!counting) return;
        if (pilot.stats().plans != plansBefore || pilot.stats().levelId != levelBefore) {
            ++planFrames;
            return;
        }
        steerSeconds += std::chrono::duration<double>(end - start).count();
        allocs += bench::AllocationCount() - allocsBefore;
        ++steerFrames;
    }
};

void BM_AutopilotFrame(benchmark::State& state) {
    TimedAutopilot input;
    ShippedLevel game(static_cast<int>(state.range(0)), &input);
    // Past the start-up and the countdown, into play.
    for (int i = 0; i < 300; ++i) game.Frame();
    input.counting = true;
    for (auto _ : state) game.Frame();
    input.counting = false;
    const double frames = static_cast<double>(std::max(input.steerFrames, 1LL));
    state.counters["steer_us"] = input.steerSeconds / frames * 1e6;
    state.counters["plans"] = static_cast<double>(input.planFrames);
    state.counters["allocs"] = static_cast<double>(input.allocs) / frames;
}
BENCHMARK(BM_AutopilotFrame)->Arg(11)->Arg(6)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pulpline
