/*
 * Caches the emitter at Start, then blends linearly between the two rates on each call.
 */
#include "game/player/sweat_drip_controller.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/render/particle_system.h"

namespace pulpline {

void SweatDripController::Start() { mainPS = GetComponent<ParticleSystem>(); }

void SweatDripController::UpdateDripAmount(float dripAmount) {
    ParticleSystem* ps = mainPS.get();
    if (!ps || std::isnan(dripAmount)) return;
    const float d = Mathf::Clamp01(dripAmount);
    // With rates 2 and 10, a level of 0.25 gives 10 + (2 - 10) x 0.25 = 8.
    float rate = maxEmission + (minEmission - maxEmission) * d;
    if (rate < minEmission)
        rate = minEmission;
    else if (rate > maxEmission)
        rate = maxEmission;
    ps->emission.rateOverTime = MinMaxCurve(rate);
}

}  // namespace pulpline
