// A frame with every tutorial guide, effect controller and decoration running: a pending ground path
// following a moving character, a step arrow revealing, blinking tree lights, camera-facing signs, a
// scrolling strip, a grown trigger container, a back-and-forth route, the orbit follower and the free
// camera steered, with smoke and glow levels fed each frame. Reports heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/alloc_counter.h"
#include "engine/object/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "game/core/game_manager.h"
#include "game/effects/billboard.h"
#include "game/effects/camera_movement.h"
#include "game/effects/christmas_tree_controller.h"
#include "game/effects/fx_near_interactable_controller.h"
#include "game/effects/fx_smoke_controller.h"
#include "game/effects/look_at_camera.h"
#include "game/effects/mouse_orbite.h"
#include "game/effects/moving_object_controller.h"
#include "game/effects/parallax_scrolling_controller.h"
#include "game/effects/trigger_scale_change.h"
#include "game/ui/ground_arrow_tutorial_controller.h"
#include "game/ui/menu_manager.h"
#include "game/ui/tutorial_arrow_step_controller.h"

namespace pulpline {
namespace {

// Moves the player and feeds both effect controllers from inside the frame, so this work is part
// of what is measured. The three references are used unchecked and must be set before the first
// frame.
struct Driver : Cloneable<Driver> {
    Ref<Transform> walker;
    Ref<FXSmokeController> smoke;
    Ref<FXNearInteractableController> glow;
    float t = 0.0f;
    void Update() override {
        t += 1.0f / 60.0f;
        // The circle has radius 3 about the origin, and the first tutorial point (20, 0, 20) is
        // about 28 units out, so the gap stays above 25 and the path stays pending.
        walker->SetPosition({std::cos(t) * 3.0f, 0.5f, std::sin(t) * 3.0f});  // never reaches the point
        // Both levels climb from 0 towards 1 and fall back about every 60 frames, so the
        // controllers keep getting a changing value instead of a settled one.
        smoke->UpdateFX(std::fmod(t, 1.0f), true);
        glow->UpdateFXRate(std::fmod(t, 1.0f));
    }
};

struct AltHeld : InputSource {
    void Sample(InputState& s, int frame, float) override {
        s.SetKey(CameraMovement::kHoldKey, true);
        // Buttons 0 and 2 stay down, while button 1 is down on even frames only and so keeps
        // changing between held and released.
        s.mouseHeld = {true, frame % 2 == 0, true};
        s.mouseDelta = {3, 1};
        s.scrollDelta = 0.1f;
    }
};

// Builds the whole scene in code, runs it until one-time growth is over, then times single frames.
// Objects that need wiring are switched off first and on again once their components' fields are
// filled, so activation finds them complete.
void BM_DecorationsFrame(benchmark::State& state) {
    Runtime rt;
    AltHeld input;
    rt.SetInputSource(&input);
    GameObject::Create("MenuManager")->AddComponent<MenuManager>();
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->SetPosition({0, 10, -10});
    cam->AddComponent<Camera>();
    cam->AddComponent<CameraMovement>();

    GameObject* player = GameObject::Create("Player");
    player->set_layer(TriggerScaleChange::kTriggerLayer);
    player->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* body = player->AddComponent<Rigidbody>();
    // Driver sets the position outright each frame; a kinematic body without gravity is not also
    // pushed by forces or pulled down between those writes.
    body->isKinematic = true;
    body->useGravity = false;

    GameObject* path = GameObject::Create("GroundArrow");
    path->SetActive(false);
    GameObject::Create("Line", path->transform())->AddComponent<LineRenderer>()->flat = true;
    auto* ground = path->AddComponent<GroundArrowTutorialController>();
    ground->playerTarget = player->transform();
    ground->baseTutorialPoints = {{false, {20, 0, 20}}, {false, {30, 0, 20}}};
    path->SetActive(true);

    GameObject* arrows = GameObject::Create("StepArrows");
    arrows->SetActive(false);
    GameObject* arrow = GameObject::Create("Arrow");
    arrow->AddComponent<MeshRenderer>();
    auto* steps = arrows->AddComponent<TutorialArrowStepController>();
    TutorialStepArrowModel model;
    model.obj = arrow;
    model.shaderParameterName = "_FillAmount";
    // The list takes a copy of the model, so its fields have to be filled before this line.
    steps->tutorialStepArrowModels = {model};
    steps->arrowRevealSpeed = 0.0001f;  // still revealing throughout
    arrows->SetActive(true);

    GameObject* tree = GameObject::Create("Tree");
    tree->SetActive(false);
    auto* lights = tree->AddComponent<ChristmasTreeController>();
    for (int i = 0; i < 20; ++i) {
        GameObject* bulb = GameObject::Create("Bulb", tree->transform());
        bulb->AddComponent<MeshRenderer>();
        lights->lightTrs.emplace_back(bulb->transform());
    }
    tree->SetActive(true);

    for (int i = 0; i < 10; ++i) {
        GameObject* sign = GameObject::Create("Sign");
        sign->transform()->SetPosition({static_cast<float>(i), 1, 5});
        sign->AddComponent<Billboard>();
        sign->AddComponent<LookAtCamera>();
    }
    GameObject* strip = GameObject::Create("Strip");
    strip->AddComponent<MeshRenderer>();
    strip->AddComponent<ParallaxScrollingController>();

    GameObject* container = GameObject::Create("Container");
    GameObject* zone = GameObject::Create("Zone");
    // With a unit box this scale reaches 10 units each way in x and z, so the walker's circle of
    // radius 3 stays well inside.
    zone->transform()->SetLocalScale({20, 2, 20});
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<TriggerScaleChange>()->container = container;

    GameObject* boat = GameObject::Create("Boat");
    auto* route = boat->AddComponent<QuorvaneUtilities::MovingObjectController>();
    route->StartMovingObject(
        boat->transform(), {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, 6.0f, 0.0f, [] {}, 0.5f, true);

    GameObject* eye = GameObject::Create("Eye");
    eye->transform()->SetPosition({10, 0, 0});
    // The target is the circling player, so the orbit's centre moves on every frame.
    eye->AddComponent<MouseOrbite>()->target = player->transform();

    GameObject* fx = GameObject::Create("Smoke");
    fx->SetActive(false);
    // Looping keeps the parent and child systems from running out during a long measurement.
    fx->AddComponent<ParticleSystem>()->loop = true;
    GameObject::Create("Puff", fx->transform())->AddComponent<ParticleSystem>()->loop = true;
    auto* smoke = fx->AddComponent<FXSmokeController>();
    auto* glow = fx->AddComponent<FXNearInteractableController>();
    fx->SetActive(true);

    auto* driver = GameObject::Create("Driver")->AddComponent<Driver>();
    driver->walker = player->transform();
    driver->smoke = smoke;
    driver->glow = glow;

    // 600 steps of 1/60 s make ten seconds, in which the walker turns 10 radians, roughly one and
    // a half circles.
    for (int i = 0; i < 600; ++i) rt.Frame(1.0f / 60.0f);  // warmed up: buffers grown, container grown
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        // Counting is on for the frame alone, so allocations made by the benchmark library between
        // iterations stay out of the figure.
        bench::CountAllocations(true);
        rt.Frame(1.0f / 60.0f);
        bench::CountAllocations(false);
    }
    // kAvgIterations divides the total by the iterations: 50 allocations over 1000 frames would
    // show as 0.05, so even a rare one is visible.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    // Read once after the loop, these two describe the final frame and show whether the path line
    // and scheduled tasks were still live.
    state.counters["pathPoints"] = ground->pathLine()->positionCount();
    state.counters["tasks"] = rt.scheduler().runningCount();
    // input is declared after rt and so is destroyed before it; detaching it here keeps the
    // runtime from holding a pointer to a dead object during its own teardown.
    rt.SetInputSource(nullptr);
}
BENCHMARK(BM_DecorationsFrame)->Name("DecorationsFrame");

}  // namespace
}  // namespace pulpline
