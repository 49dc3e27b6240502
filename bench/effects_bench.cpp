// Costs of the effects and the interface per frame: a busy particle system's step, the whole effects
// pool playing at once, and the interface input pass laying out the scene's menus on a press.
#include <benchmark/benchmark.h>

#include "engine/object/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/scene/runtime.h"
#include "engine/ui/ui_layout.h"
#include "game/content/effects_pool_builder.h"
#include "game/content/menus_builder.h"
#include "game/effects/effects_manager.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {
namespace {

// A looping emitter kept near its capacity: births, deaths and motion every step.
void BM_ParticleStep(benchmark::State& state) {
    Runtime rt;
    GameObject* g = GameObject::Create("Fx");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->maxParticles = static_cast<int>(state.range(0));
    ps->loop = true;
    ps->startLifetime = MinMaxCurve(0.8f, 1.2f);
    ps->emission.rateOverTime = static_cast<float>(state.range(0));
    ps->gravityModifier = 1.0f;
    ps->shape.shapeType = ParticleShapeType::Sphere;
    for (int i = 0; i < 120; ++i) ps->Simulate(1.0f / 60);
    for (auto _ : state) ps->Simulate(1.0f / 60);
    state.counters["particles"] = ps->particleCount();
}
BENCHMARK(BM_ParticleStep)->Name("ParticleStep")->Arg(200)->Arg(1000);

// Every pooled effect requested at once, then frames until they have all gone back.
void BM_EffectsPoolBurst(benchmark::State& state) {
    Runtime rt;
    rt.Frame(1.0f / 60);
    EffectsManager* pool = BuildEffectsPool();
    const EffectType types[] = {EffectType::FruitSplash, EffectType::Confetti, EffectType::TNTExplosion,
                                EffectType::Firework, EffectType::CoinsEarnedText};
    int frames = 0;
    for (auto _ : state) {
        for (EffectType type : types)
            for (int i = 0; i < 3; ++i)
                pool->RequestEffect(type, {float(i), 0, 0}, {}, nullptr, "+1", -1.0f, nullptr);
        for (int f = 0; f < 60; ++f, ++frames) rt.Frame(1.0f / 60);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EffectsPoolBurst)->Name("EffectsPoolOneSecond")->Unit(benchmark::kMillisecond);

// The layout walk the input pass does on a press (and the drawer every frame) over the real menus.
void BM_MenusLayout(benchmark::State& state) {
    Runtime rt;
    GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>();
    BuildMenus();
    rt.Frame(1.0f / 60);
    std::vector<UiNode> nodes;
    for (auto _ : state) {
        UiLayout::CollectAll(nodes);
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["elements"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_MenusLayout)->Name("MenusLayout");

}  // namespace
}  // namespace pulpline
