// ElementsManager: the door to the element pools. It owns references to the fruit, obstacle and splash
// pools and the debris table, hands out elements through them (defaulting the parent to the pool's own
// transform), turns a collider holder's instance id back into its Fruit, and records the fruit kinds
// collected so far. A scene-bound singleton.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/ref.h"
#include "game/core/mono_singleton.h"
#include "game/elements/element_records.h"

namespace pulpline {

class FruitPool;
class ObstaclePool;
class SplashPool;
class FruitDebrisPool;
class Transform;

class ElementsManager : public Cloneable<ElementsManager, MonoSingleton<ElementsManager>> {
  public:
    Ref<FruitPool> fruitPool;
    Ref<SplashPool> splashPool;
    Ref<ObstaclePool> obstaclePool;
    Ref<FruitDebrisPool> fruitDebrisPool;
    std::vector<FruitType> collectedFruits;

    void Init() override;

    // Null parent: the pool's own transform. Null result: no template of that type (or no pool).
    Fruit* RequestFruitFromPool(FruitType type, Transform* parentTransform = nullptr);
    Obstacle* RequestObstacleFromPool(ObstacleType type, Transform* parentTransform = nullptr);
    Splash* RequestSplashFromPool(SplashType type, Transform* parentTransform = nullptr);
    Fruit* GetFruitComponentForID(int32_t key) const;
    GameObject* RequestFruitDebris(FruitType fruitType) const;
    void OnFruitCollectedUI(FruitType fruitType);
};

}  // namespace pulpline
