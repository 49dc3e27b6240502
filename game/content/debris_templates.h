// Burst content: a debris piece per fruit type (a chunk of flesh with a bit of skin, a rigid body so it
// flies when thrown and a small collider so the floor catches it), the fruit explosion object (a
// FruitExplosion with a short puff that switches the object off when it has played, which returns it to the
// explosion pool), and the juice burst effect for the effects pool (EffectType::FruitSplash: emitters on the
// object and its direct children, with a FruitParticleEffect to tint them in the juice colour; it switches
// itself off when done).
#pragma once

#include <memory>

#include "game/core/fruit_type.h"

namespace pulpline {

class GameObject;

std::unique_ptr<GameObject> BuildDebrisTemplate(FruitType type);
std::unique_ptr<GameObject> BuildFruitExplosionTemplate();
std::unique_ptr<GameObject> BuildFruitBurstEffectTemplate();

}  // namespace pulpline
