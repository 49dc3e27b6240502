/*
 * Start resets the step and launches the first reveal; each later MoveToNextStep call launches
 * another task, which prepares its arrow's material and then drives it frame by frame through
 * UpdateProgress.
 */
#include "game/ui/tutorial_arrow_step_controller.h"

#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"

namespace pulpline {

void TutorialStepArrowModel::InitArrow() {
    const GameObject* arrow = obj.get();
    auto* renderer = arrow ? arrow->GetComponent<MeshRenderer>() : nullptr;
    if (!renderer) {
        Log::Warning("No Mesh Renderer found for this arrow model: " +
                     std::string(ToString(tutorialStepArrowType)));
        // With no material UpdateProgress does nothing, so the reveal task still runs to its end
        // harmlessly.
        mat.reset();
        return;
    }
    // Called for its effect: it gives the renderer its own material instance, which sharedMaterial
    // then holds.
    renderer->material();
    mat = renderer->sharedMaterial;
}

void TutorialStepArrowModel::UpdateProgress(float t) {
    if (!mat || shaderParameterName.empty()) return;
    mat->SetFloat(shaderParameterName, minValue + Mathf::Clamp01(t) * (maxValue - minValue));
}

void TutorialArrowStepController::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void TutorialArrowStepController::Start() {
    currentStep = -1;
    MoveToNextStep();
}

void TutorialArrowStepController::MoveToNextStep() {
    ++currentStep;
    if (currentStep < 0 || static_cast<size_t>(currentStep) >= tutorialStepArrowModels.size()) return;
    if (Runtime* rt = Runtime::Current())
        rt->scheduler().Run(RevealRoutine(static_cast<size_t>(currentStep)), Ref<Object>(this));
}

// Run with this controller as its target, so it never outlives it. The model is reached by index at
// every step: the list may be reallocated by whoever owns it.
Task TutorialArrowStepController::RevealRoutine(size_t index) {
    if (index >= tutorialStepArrowModels.size()) co_return;
    tutorialStepArrowModels[index].InitArrow();
    float t = 0.0f;
    while (t < 1.0f) {
        // A speed of 2 finishes in about half a second. The last pass has t at 1 or more, which
        // UpdateProgress clamps, so the property ends at maxValue.
        t += Time::deltaTime() * arrowRevealSpeed;
        if (index >= tutorialStepArrowModels.size()) co_return;
        tutorialStepArrowModels[index].UpdateProgress(t);
        co_await NextFrame{};
    }
}

}  // namespace pulpline
