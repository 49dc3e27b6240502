// FruitExplosionsManager: a fixed pool of explosion objects (totalFruitExplosions, 4 by default), each
// carrying a FruitExplosion, cloned deactivated when the manager is created. A request takes the first
// object that is not active itself, places and activates it and throws the fruit type's debris; with
// none free it warns and the burst has no debris. A scene-bound singleton with its own creation step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "game/core/fruit_type.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

class FruitExplosion;
class GameObject;

struct FruitExplosionModel {
    Ref<GameObject> obj;
    Ref<FruitExplosion> fruitExplosionController;
};

class FruitExplosionsManager
    : public Cloneable<FruitExplosionsManager, MonoSingleton<FruitExplosionsManager>> {
  public:
    Ref<GameObject> fruitExplosionTemplate;  // a template object carrying a FruitExplosion
    int32_t totalFruitExplosions = 4;

    // Own creation step: fill the pool.
    void Awake() override;
    void Init() override;

    void RequestFruitExplosion(FruitType fruitType, Vector3 pos);

    const std::vector<FruitExplosionModel>& models() const { return fruitExplosionModels; }

  private:
    std::vector<FruitExplosionModel> fruitExplosionModels;
};

}  // namespace pulpline
