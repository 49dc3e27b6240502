// FruitExplosion: on an explosion object; throws debris pieces of a fruit type from where it stands.
// Each piece is a clone of the type's debris template (from the element pools' debris table) at the
// scene's root, pushed by an impulse in a random direction that never points downward, and destroyed
// after a random life time. The object's own visible effect deactivates it when done.
#pragma once

#include <cstdint>

#include "engine/object/component.h"
#include "game/core/fruit_type.h"

namespace pulpline {

class GameObject;

class FruitExplosion : public Cloneable<FruitExplosion> {
  public:
    int32_t debrisCount = 10;      // pieces per explosion
    float explosionForce = 10.0f;  // impulse size per piece

    void ExplodeFruit(FruitType fruitType);
    void SpawnDebris(const GameObject& debrisTemplate);

    float minLife() const { return minDeactivateTime; }
    float maxLife() const { return maxDeactivateTime; }

  private:
    float minDeactivateTime = 1.0f;  // seconds
    float maxDeactivateTime = 5.0f;
};

}  // namespace pulpline
