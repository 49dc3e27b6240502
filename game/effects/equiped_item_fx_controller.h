// EquipedItemFXController: recolours the emitters of an equipped-item effect, keeping each emitter's own
// start alpha. The emitters are set with the scene, or gathered from the object and its children on
// first use. No game code calls SetParticleColors; it is public for whatever the scene binds to it.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/object/ref.h"
#include "engine/render/particle_system.h"

namespace pulpline {

class EquipedItemFXController : public Cloneable<EquipedItemFXController> {
  public:
    std::vector<Ref<ParticleSystem>> particleSystems;  // set with the scene, or gathered on first use

    // Start colour of every emitter := color's red, green and blue with the emitter's current alpha.
    void SetParticleColors(Color color);
};

}  // namespace pulpline
