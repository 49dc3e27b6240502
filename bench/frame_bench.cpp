// Cost of the frame loop itself: an empty frame with 10,000 active components; a frame of the shipped
// main scene once it runs, with its heap allocations (none are expected); a frame that starts a pooled
// clone, and the input reads a free-look camera makes each frame, with theirs (none either).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/alloc_counter.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"

namespace pulpline {
namespace {

struct Ticker : Cloneable<Ticker> {
    int ticks = 0;
    void Update() override { ++ticks; }
};

struct Idle : Cloneable<Idle> {};

void BM_EmptyFrame(benchmark::State& state) {
    Runtime rt;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count / 10; ++i) {
        GameObject* g = GameObject::Create("g");
        for (int k = 0; k < 8; ++k) g->AddComponent<Idle>();
        g->AddComponent<Ticker>();
    }
    rt.Frame(1.0f / 60.0f);
    for (auto _ : state) rt.Frame(1.0f / 60.0f);
    state.counters["components"] = static_cast<double>(rt.liveComponentCount());
}
BENCHMARK(BM_EmptyFrame)->Name("EmptyFrame")->Arg(10000);

// A frame in which a pool hands out a clone that has never run: its Start is queued and run.
void BM_FirstActivationFrame(benchmark::State& state) {
    Runtime rt;
    GameObject* pool = GameObject::Create("pool");
    for (int i = 0; i < 20000; ++i) {
        GameObject* g = GameObject::Create("clone", pool->transform());
        g->AddComponent<Ticker>();
        g->SetActive(false);
    }
    rt.Frame(1.0f / 60.0f);
    rt.Frame(1.0f / 60.0f);
    int next = 0;
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        bench::CountAllocations(true);
        pool->transform()->GetChild(next++ % 20000)->gameObject()->SetActive(true);
        rt.Frame(1.0f / 60.0f);
        bench::CountAllocations(false);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstActivationFrame)->Name("FirstActivationFrame")->Iterations(10000);

// What a free-look camera reads every frame: buttons and the mouse axes by name.
void BM_InputReads(benchmark::State& state) {
    Runtime rt;
    float sum = 0.0f;
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        bench::CountAllocations(true);
        sum += Input::GetAxis("Mouse X") + Input::GetAxis("Mouse Y") + Input::GetAxis("Mouse ScrollWheel") +
               Input::GetAxis("Horizontal") + Input::GetAxis("Vertical");
        sum += Input::GetMouseButton(0) + Input::GetMouseButton(1) + Input::GetMouseButton(2);
        bench::CountAllocations(false);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InputReads)->Name("InputReads");

void BM_MainSceneFrame(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pulpline_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        Runtime rt;
        rt.SetPrefs(std::make_unique<Prefs>(dir / "prefs.json"));
        RegisterGameScenes(rt.scenes(), GamePaths{dir.string(), PULPLINE_ASSET_DIR, nullptr, nullptr});
        rt.scenes().LoadScene(0);
        // Past the start-up scene's switch and the menus' first animations.
        for (int i = 0; i < 300; ++i) rt.Frame(1.0f / 60.0f);
        const long long before = bench::AllocationCount();
        for (auto _ : state) {
            bench::CountAllocations(true);
            rt.Frame(1.0f / 60.0f);
            bench::CountAllocations(false);
        }
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                      benchmark::Counter::kAvgIterations);
        state.counters["components"] = static_cast<double>(rt.liveComponentCount());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MainSceneFrame)->Name("MainSceneFrame");

}  // namespace
}  // namespace pulpline
