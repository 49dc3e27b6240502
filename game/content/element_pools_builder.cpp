/*
 * Sets up the pools for fruits, obstacles, splashes and debris under one manager, and a separate
 * manager for fruit explosions. Each pool gets a list pairing an element type with its shared
 * template, and the manager gets pointers to the four pools. Everything is configured under an
 * inactive root, and activating that root comes last.
 */
#include "game/content/element_pools_builder.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "game/content/element_templates.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit.h"
#include "game/elements/fruit_debris_pool.h"
#include "game/elements/fruit_explosions_manager.h"
#include "game/elements/fruit_pool.h"
#include "game/elements/obstacle.h"
#include "game/elements/obstacle_pool.h"
#include "game/elements/splash.h"
#include "game/elements/splash_pool.h"

namespace pulpline {

void BuildElementPools() {
    const ElementTemplates& t = ElementTemplates::Get();
    // Built switched off so every field is set before the pools fill themselves on activation.
    GameObject* root = GameObject::Create("ElementsManager");
    root->SetActive(false);
    auto* manager = root->AddComponent<ElementsManager>();

    auto* fruits = GameObject::Create("FruitPool", root->transform())->AddComponent<FruitPool>();
    fruits->fruitsPerType = kFruitsPerType;
    // Casting the index covers the enum only if its values run from 0 to the count minus 1 without
    // gaps; the loops below rely on the same for their types.
    for (int i = 0; i < kFruitTypeCount; ++i) {
        FruitElement e;
        e.fruitType = static_cast<FruitType>(i);
        e.fruit = t.fruit(e.fruitType).GetComponent<Fruit>();
        fruits->fruitElements.push_back(e);
    }

    auto* obstacles = GameObject::Create("ObstaclePool", root->transform())->AddComponent<ObstaclePool>();
    obstacles->obstaclesPerType = kObstaclesPerType;
    for (int i = 0; i < kObstacleTypeCount; ++i) {
        ObstacleElement e;
        e.obstacleType = static_cast<ObstacleType>(i);
        e.obstacle = t.obstacle(e.obstacleType).GetComponent<Obstacle>();
        obstacles->obstacleElements.push_back(e);
    }

    auto* splashes = GameObject::Create("SplashPool", root->transform())->AddComponent<SplashPool>();
    splashes->splashesPerType = kSplashesPerType;
    for (int i = 0; i < kSplashTypeCount; ++i) {
        SplashModel m;
        m.splashType = static_cast<SplashType>(i);
        m.splash = t.splash(m.splashType).GetComponent<Splash>();
        splashes->splashModels.push_back(m);
    }

    // Debris entries hold the whole template object, not a component on it, hence the cast from
    // const. No per-type count is set here, so the pool keeps its own default.
    auto* debris = GameObject::Create("FruitDebrisPool", root->transform())->AddComponent<FruitDebrisPool>();
    for (int i = 0; i < kFruitTypeCount; ++i) {
        FruitDebrisModel m;
        m.fruitDebrisType = static_cast<FruitType>(i);
        m.debrisTemplate = const_cast<GameObject*>(&t.debris(m.fruitDebrisType));
        debris->fruitDebrisModels.push_back(m);
    }

    manager->fruitPool = fruits;
    manager->obstaclePool = obstacles;
    manager->splashPool = splashes;
    manager->fruitDebrisPool = debris;
    // Wakes the manager and the four child pools together. A pool or list entry added after this
    // line would miss the fill.
    root->SetActive(true);
}

// The explosions get a root of their own, outside ElementsManager, with the same order: the
// template is set before activation.
void BuildFruitExplosions() {
    GameObject* root = GameObject::Create("FruitExplosionsManager");
    root->SetActive(false);
    auto* manager = root->AddComponent<FruitExplosionsManager>();
    manager->fruitExplosionTemplate = const_cast<GameObject*>(&ElementTemplates::Get().fruitExplosion());
    root->SetActive(true);
}

}  // namespace pulpline
