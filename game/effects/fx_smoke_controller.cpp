/*
 * Scales emitter rates between zero and the base rates recorded in Awake. UpdateFX works from
 * those bases, so repeated calls do not compound, and sets a flag that makes the next OnEnable
 * restore them.
 */
#include "game/effects/fx_smoke_controller.h"

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"

namespace pulpline {

void FXSmokeController::Awake() {
    // Both lists are cleared and filled together because they are paired by index.
    particleSystems.clear();
    baseEmissions.clear();
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
        particleSystems.emplace_back(ps);
        baseEmissions.push_back(ps->emission.rateOverTime.constant);
    }
}

void FXSmokeController::OnEnable() {
    if (!needsReset) return;
    needsReset = false;
    for (size_t i = 0; i < particleSystems.size(); ++i)
        if (ParticleSystem* ps = particleSystems[i].get())
            ps->emission.rateOverTime.constant = baseEmissions[i];
}

void FXSmokeController::UpdateFX(float t, bool inverseT) {
    const float c = Mathf::Clamp01(t);
    for (size_t i = 0; i < particleSystems.size(); ++i) {
        ParticleSystem* ps = particleSystems[i].get();
        if (!ps) continue;
        const float base = baseEmissions[i];
        // For a base of 20 and t of 0.25 this gives 5, or 15 when inverted.
        ps->emission.rateOverTime.constant = inverseT ? base + (0.0f - base) * c : 0.0f + (base - 0.0f) * c;
    }
    needsReset = true;
}

}  // namespace pulpline
