/*
 * Maps one level linearly onto two stored constant curves, which are then copied into the emitter
 * found in Awake.
 */
#include "game/effects/fx_near_interactable_controller.h"

#include "engine/math/mathf.h"

namespace pulpline {

void FXNearInteractableController::Awake() {
    fxPS = GetComponent<ParticleSystem>();
    sizeCurve = MinMaxCurve(maxFXScale);
    // Kept, not applied: the scene's rate holds until the first level arrives.
    emissionCurve = MinMaxCurve(minRateOverTime);
    if (ParticleSystem* ps = fxPS.get()) ps->startSize = sizeCurve;
}

void FXNearInteractableController::UpdateFXRate(float rate) {
    const float r = Mathf::Clamp01(rate);
    // With the default bounds, a rate of 0.5 gives 1.5 particles per second and a start size of
    // 1.5.
    emissionCurve.constant = minRateOverTime + (maxRateOverTime - minRateOverTime) * r;
    sizeCurve.constant = minFXScale + (maxFXScale - minFXScale) * r;
    ParticleSystem* ps = fxPS.get();
    // The curves are already updated even when the emitter is gone.
    if (!ps) return;
    ps->emission.rateOverTime = emissionCurve;
    ps->startSize = sizeCurve;
}

}  // namespace pulpline
