// CPU cost of one frame's draw list: DrawListBuilder walking a busy level — the floor, 20 fruits and 10
// obstacles cloned from the real element templates, a 512-point rope and the menus — into batched
// instances, rope tube geometry and interface triangles. No GL context: the list is what the renderer
// would upload. drawCalls is what the renderer would issue for it; items the renderers it drew.
#ifdef PULPLINE_HAS_WINDOW

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "backend/gl/draw_list.h"
#include "backend/gl/font.h"
#include "engine/object/game_object.h"
#include "engine/object/instantiate.h"
#include "engine/object/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registry.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "game/content/element_templates.h"
#include "game/content/main_scene.h"
#include "game/content/menus_builder.h"

namespace pulpline {
namespace {

constexpr int kScreenWidth = 1080, kScreenHeight = 1920;

// A rope of `points` particles 0.05 apart, winding between the fruit rows on the floor.
void AddRope(int points) {
    GameObject* g = GameObject::Create("Rope");
    auto* line = g->AddComponent<LineRenderer>();
    line->startWidth = line->endWidth = 0.12f;
    line->sharedMaterial = Material::Create("Rope", Color::Rgb(80, 150, 255));
    std::vector<Vector3> pts(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        const float s = 0.05f * static_cast<float>(i);
        pts[static_cast<size_t>(i)] = {-5.0f + std::fmod(s, 10.0f), 0.06f,
                                       -3.0f + 0.5f * std::floor(s / 10.0f) + 0.6f * std::sin(s * 1.3f)};
    }
    line->SetPositions(pts);
}

void BM_DrawListBuild(benchmark::State& state) {
    constexpr int fruits = 20, obstacles = 10, ropePoints = 512;
    Runtime rt;
    rt.SetScreenSize(kScreenWidth, kScreenHeight);
    BuildCameraAndLight();
    BuildUtilities();
    BuildFloor();
    BuildMenus();
    const ElementTemplates& templates = ElementTemplates::Get();
    for (int i = 0; i < fruits; ++i) {
        // Every fruit kind but the gift, on a grid in front of the camera.
        const auto type = static_cast<FruitType>(i % (kFruitTypeCount - 1));
        const Vector3 at{-4.0f + 2.0f * static_cast<float>(i % 5), 0.0f,
                         -2.0f + 2.0f * static_cast<float>(i / 5)};
        const Quaternion turn = Quaternion::Euler(0.0f, 37.0f * static_cast<float>(i), 0.0f);
        Cloner::InstantiateInScene(templates.fruit(type), nullptr, &at, &turn);
    }
    for (int i = 0; i < obstacles; ++i) {
        const auto type = static_cast<ObstacleType>(i % kObstacleTypeCount);
        const Vector3 at{i % 2 == 0 ? -6.5f : 6.5f, 0.0f, -3.0f + 1.6f * static_cast<float>(i / 2)};
        const Quaternion turn = Quaternion::Euler(0.0f, 90.0f * static_cast<float>(i), 0.0f);
        Cloner::InstantiateInScene(templates.obstacle(type), nullptr, &at, &turn);
    }
    AddRope(ropePoints);
    for (int f = 0; f < 3; ++f) rt.Frame(1.0f / 60.0f);

    const gl::Font* font = gl::Font::Shared();
    gl::DrawListBuilder builder;
    gl::DrawList list;
    builder.Build(rt, kScreenWidth, kScreenHeight, font, list);  // grows every buffer once
    for (auto _ : state) {
        builder.Build(rt, kScreenWidth, kScreenHeight, font, list);
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["drawCalls"] = list.drawCallCount();
    // Items: the renderers drawn; instances: what is left of them after merging small meshes.
    const RenderRegistry& reg = rt.Service<RenderRegistry>();
    int items = 0;
    for (const Renderer* r : reg.meshRenderers) items += r->isActiveAndEnabled();
    for (const Renderer* r : reg.skinnedMeshRenderers) items += r->isActiveAndEnabled();
    for (const Renderer* r : reg.lineRenderers) items += r->isActiveAndEnabled();
    state.counters["items"] = items;
    state.counters["instances"] = static_cast<double>(list.instances.size());
    state.counters["batches"] = static_cast<double>(list.batches.size());
    state.counters["dynVertices"] = static_cast<double>(list.dynVertices.size());
    state.counters["uiVertices"] = static_cast<double>(list.ui.size());
    state.counters["font"] = font ? 1 : 0;
}
BENCHMARK(BM_DrawListBuild)->Name("DrawListBuild/Fruits20Obstacles10Rope512");

}  // namespace
}  // namespace pulpline

#endif  // PULPLINE_HAS_WINDOW
