/*
 * Passes each request for an element on to the pool that holds it. The pool references are read
 * afresh on every call, so a missing pool costs the caller a null result instead of a crash. Fruit
 * uses this path after a burst to get its splash, and FruitExplosion reads the debris table
 * reference directly.
 */
#include "game/elements/elements_manager.h"

#include <algorithm>

#include "engine/object/transform.h"
#include "game/elements/fruit_debris_pool.h"
#include "game/elements/fruit_pool.h"
#include "game/elements/obstacle_pool.h"
#include "game/elements/splash_pool.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

void ElementsManager::Init() {
    // Set before the base Init runs, so that the base step already finds the flag false.
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

Fruit* ElementsManager::RequestFruitFromPool(FruitType type, Transform* parentTransform) {
    FruitPool* pool = fruitPool.get();
    if (!pool) return nullptr;
    return pool->RequestFruit(type, parentTransform ? parentTransform : pool->transform());
}

Obstacle* ElementsManager::RequestObstacleFromPool(ObstacleType type, Transform* parentTransform) {
    ObstaclePool* pool = obstaclePool.get();
    if (!pool) return nullptr;
    return pool->RequestObstacle(type, parentTransform ? parentTransform : pool->transform());
}

Splash* ElementsManager::RequestSplashFromPool(SplashType type, Transform* parentTransform) {
    SplashPool* pool = splashPool.get();
    if (!pool) return nullptr;
    return pool->RequestSplash(type, parentTransform ? parentTransform : pool->transform());
}

Fruit* ElementsManager::GetFruitComponentForID(int32_t key) const {
    const FruitPool* pool = fruitPool.get();
    return pool ? pool->GetActivatedFruitWithColliderID(key) : nullptr;
}

GameObject* ElementsManager::RequestFruitDebris(FruitType fruitType) const {
    const FruitDebrisPool* pool = fruitDebrisPool.get();
    return pool ? pool->GetDebrisModel(fruitType) : nullptr;
}

void ElementsManager::OnFruitCollectedUI(FruitType fruitType) {
    // A kind already in the list returns here, so a second fruit of that kind opens no pop-up. The
    // kind is recorded even when there is no menu to show it.
    if (std::find(collectedFruits.begin(), collectedFruits.end(), fruitType) != collectedFruits.end()) return;
    collectedFruits.push_back(fruitType);
    if (MenuManager* menu = MenuManager::instance()) menu->ToggleFruitCollectPopUp(fruitType);
}

}  // namespace pulpline
