#include "game/effects/fx_coin_controller.h"

#include <algorithm>

namespace pulpline {

void FXCoinController::Awake() {
    fxPS = GetComponent<ParticleSystem>();
    // An emitter without bursts has no first burst to count (GetBurst would make up a default one).
    const ParticleSystem* ps = fxPS.get();
    currentParticleCount =
        ps && ps->emission.burstCount() > 0 ? std::min(ps->emission.GetBurst(0).count.constant, 3.0f) : 0.0f;
    collisionEvents.clear();
}

}  // namespace pulpline
