/*
 * Eases a container between two scales as a collider enters and leaves the trigger. The enter and
 * exit handlers flip one flag and hand a target to ScaleTowards, which replaces the running task
 * with a new one.
 */
#include "game/effects/trigger_scale_change.h"

#include "engine/math/mathf.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"

namespace pulpline {

namespace {

bool OnTriggerLayer(const Collider& other) {
    const GameObject* g = other.gameObject();
    return g && g->layer() == TriggerScaleChange::kTriggerLayer;
}

}  // namespace

void TriggerScaleChange::Start() {
    // Read once, before any change, as the scale to return to on exit.
    if (const GameObject* c = container.get()) initialScale = c->transform()->localScale();
}

void TriggerScaleChange::OnTriggerEnter(Collider& other) {
    if (!OnTriggerLayer(other) || playerInside) return;
    playerInside = true;
    ScaleTowards(targetScale);
}

void TriggerScaleChange::OnTriggerExit(Collider& other) {
    if (!OnTriggerLayer(other) || !playerInside) return;
    playerInside = false;
    ScaleTowards(initialScale);
}

void TriggerScaleChange::ScaleTowards(Vector3 target) {
    // Two live tasks would both write the scale each frame and pull it toward different targets.
    if (scaleTask) StopTask(scaleTask);
    scaleTask = {};
    if (!container) return;
    scaleTask = StartTask(ScaleRoutine(target));
}

// Owned by this component, so it ends with it; `this` stays valid for every step.
Task TriggerScaleChange::ScaleRoutine(Vector3 target) {
    Ref<GameObject> scaled = container;
    if (!scaled) co_return;
    const Vector3 start = scaled->transform()->localScale();
    // From scale 1 to 2 on all axes the distance is about 1.73, so at speed 2 the change takes
    // about 0.87 seconds.
    const float duration = Vector3::Distance(start, target) / scaleSpeed;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += Time::deltaTime();
        scaled->transform()->SetLocalScale(Vector3::Lerp(start, target, Mathf::Clamp01(elapsed / duration)));
        co_await NextFrame{};
        if (!scaled) co_return;
    }
    scaled->transform()->SetLocalScale(target);
}

}  // namespace pulpline
