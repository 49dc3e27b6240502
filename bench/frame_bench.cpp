// Cost of the frame loop itself: an empty frame with 10,000 active components.
#include <benchmark/benchmark.h>

#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"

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

}  // namespace
}  // namespace pulpline
