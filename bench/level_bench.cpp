// A whole frame of a busy running level: logic, the physics steps with the rope, and the draw list the
// renderer would upload (no GL context). The level has 20 fruits (or the count in the row's name) and 10
// obstacles; the character walks a slow circle in open floor at the end of a rope 25.6 units long (about
// 170 particles) held at its cap. allocs counts heap allocations per frame once the level runs.
#ifdef PULPLINE_HAS_WINDOW

#include <benchmark/benchmark.h>

#include <filesystem>

#include "backend/gl/draw_list.h"
#include "backend/gl/font.h"
#include "bench/alloc_counter.h"
#include "bench/busy_level.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "game/core/game_manager.h"

namespace pulpline {
namespace {

using bench::kBusyScreenHeight;
using bench::kBusyScreenWidth;

void RunLevelFrames(benchmark::State& state, int fruits) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pulpline_level_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        Runtime rt;
        bench::CirclingThumb thumb;
        bench::StartBusyLevel(rt, dir, fruits, thumb);
        // Past the countdown, then walking until the rope has paid out to its cap.
        // The draw list is built in every warm-up frame too, so its buffers have grown by then.
        const gl::Font* font = gl::Font::Shared();
        gl::DrawListBuilder builder;
        gl::DrawList list;
        for (int i = 0; i < 60 * 8; ++i) {
            rt.Frame(1.0f / 60.0f);
            builder.Build(rt, kBusyScreenWidth, kBusyScreenHeight, font, list);
        }
        const Rope* rope = FindObjectOfType<Rope>();
        const long long before = bench::AllocationCount();
        for (auto _ : state) {
            bench::CountAllocations(true);
            rt.Frame(1.0f / 60.0f);
            builder.Build(rt, kBusyScreenWidth, kBusyScreenHeight, font, list);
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
