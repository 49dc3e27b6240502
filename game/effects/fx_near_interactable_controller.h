// FXNearInteractableController: sits on an effect's particle emitter and turns a level in [0, 1] into
// its emission rate and particle start size (how strongly something near the player glows). Nothing in
// the game calls it; UpdateFXRate is the entry point whatever the scene binds to it.
//
// On creation the emitter takes its largest start size (maxFXScale); its emission rate stays as the
// scene set it until the first UpdateFXRate. Add it after the ParticleSystem, or build the object
// inactive, so creation finds the emitter.
#pragma once

#include "engine/object/ref.h"
#include "engine/render/particle_system.h"

namespace pulpline {

class FXNearInteractableController : public Cloneable<FXNearInteractableController> {
  public:
    float minRateOverTime = 1.0f;  // particles per second at level 0
    float maxRateOverTime = 2.0f;  // particles per second at level 1
    float minFXScale = 1.0f;       // particle start size at level 0, world units
    float maxFXScale = 2.0f;       // particle start size at level 1

    void Awake() override;

    // Rate then size from `rate`, clamped to [0, 1].
    void UpdateFXRate(float rate);

  private:
    Ref<ParticleSystem> fxPS;
    MinMaxCurve emissionCurve;  // the rate last computed (constant mode)
    MinMaxCurve sizeCurve;      // the start size last computed (constant mode)
};

}  // namespace pulpline
