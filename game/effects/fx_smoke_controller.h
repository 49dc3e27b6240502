// FXSmokeController: fades the emission of every emitter of a smoke effect (its own object's and its
// children's) by a level t in [0, 1], and brings back full emission when the effect is shown again.
// Nothing in the game calls it; UpdateFX is the entry point whatever the scene binds to it.
//
// The base rates are each emitter's rate constant at creation, taken once. Emitters on inactive
// children count too: they are part of the effect and may be switched on later.
#pragma once

#include <vector>

#include "engine/object/ref.h"
#include "engine/render/particle_system.h"

namespace pulpline {

class FXSmokeController : public Cloneable<FXSmokeController> {
  public:
    void Awake() override;
    // Restores the base rates when UpdateFX changed them since.
    void OnEnable() override;

    // Each emitter's rate becomes base * t, or base * (1 - t) with inverseT (t clamped to [0, 1]).
    void UpdateFX(float t, bool inverseT);

    // The gathered emitters and their base rates, index for index.
    const std::vector<Ref<ParticleSystem>>& emitters() const { return particleSystems; }
    const std::vector<float>& baseRates() const { return baseEmissions; }

  private:
    std::vector<Ref<ParticleSystem>> particleSystems;
    std::vector<float> baseEmissions;
    bool needsReset = false;
};

}  // namespace pulpline
