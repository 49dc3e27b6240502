/*
 * Overwrites the start colour of a cached list of emitters. The list is gathered only while empty,
 * so emitters added later are missed.
 */
#include "game/effects/equiped_item_fx_controller.h"

#include "engine/object/game_object.h"

namespace pulpline {

void EquipedItemFXController::SetParticleColors(Color color) {
    if (particleSystems.empty() && gameObject())
        for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
            particleSystems.emplace_back(ps);
    for (const Ref<ParticleSystem>& ref : particleSystems) {
        ParticleSystem* ps = ref.get();
        if (!ps) continue;
        // Read before the whole gradient is replaced: alpha 0.4 stays 0.4.
        const float alpha = ps->startColor.color.a;
        ps->startColor = MinMaxGradient(Color{color.r, color.g, color.b, alpha});
    }
}

}  // namespace pulpline
