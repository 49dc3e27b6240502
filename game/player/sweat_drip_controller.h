// SweatDripController: sets the emission rate of the character's sweat-drip emitter from a drip
// level: 0 drips fastest (maxEmission), 1 slowest (minEmission), levels outside [0, 1] are clamped.
// Sits on the emitter's object; without an emitter it does nothing.
#pragma once

#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class ParticleSystem;

class SweatDripController : public Cloneable<SweatDripController> {
  public:
    float minEmission = 0.0f;  // particles per second, the slowest drip
    float maxEmission = 0.0f;  // particles per second, the fastest drip

    void Start() override;

    // dripAmount 0..1; a level that is not a number is ignored (the rate stays as it was).
    void UpdateDripAmount(float dripAmount);

  private:
    Ref<ParticleSystem> mainPS;
};

}  // namespace pulpline
