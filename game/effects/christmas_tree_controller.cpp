#include "game/effects/christmas_tree_controller.h"

#include <memory>

#include "engine/object/game_object.h"
#include "engine/random/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tasks/scheduler.h"

namespace pulpline {

namespace {

// Holds the material itself, so the light's own instance outlives a renderer swap.
Task BlinkLight(std::shared_ptr<Material> mat, float minWaitTime, float maxWaitTime) {
    bool lightOn = true;
    while (true) {
        const bool wasOn = lightOn;
        lightOn = !lightOn;
        if (wasOn)
            mat->DisableKeyword("_EMISSION");
        else
            mat->EnableKeyword("_EMISSION");
        co_await WaitSeconds{Random::Range(minWaitTime, maxWaitTime)};
    }
}

}  // namespace

void ChristmasTreeController::Awake() {
    for (const Ref<Transform>& light : lightTrs) {
        const Transform* t = light.get();
        if (!t) continue;
        auto* renderer = t->GetComponent<MeshRenderer>();
        if (!renderer) continue;
        renderer->material();  // this light's own copy, so the lights blink independently
        RunTask(BlinkLight(renderer->sharedMaterial, minWaitTime, maxWaitTime), Ref<Object>(t->gameObject()));
    }
}

}  // namespace pulpline
