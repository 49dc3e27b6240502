// Hot reload's look at the shipped set's thirty level files: one stat each, what a running game pays
// four times a second (per_frame: the cost spread over the 15 frames between looks). allocs must read 0.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/alloc_counter.h"
#include "game/core/file_watch.h"

namespace pulpline {
namespace {

void BM_LevelFileLook(benchmark::State& state) {
    std::vector<std::filesystem::path> files;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(PULPLINE_ASSET_DIR) / "levels"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    FileWatch watch(files);
    size_t changed = 0;
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        bench::CountAllocations(true);
        changed += watch.Look().size();
        bench::CountAllocations(false);
    }
    benchmark::DoNotOptimize(changed);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 15.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelFileLook)->Name("LevelFileLook");

}  // namespace
}  // namespace pulpline
