// Pool records of the level elements: one per fruit, obstacle or splash clone (and per template in the
// lists set with the scene, where only the type and the component are filled), and the debris table's
// entries. Plain data, no behaviour.
#pragma once

#include <cstdint>

#include "engine/object/ref.h"
#include "game/core/fruit_type.h"
#include "game/core/obstacle_type.h"
#include "game/core/splash_type.h"

namespace pulpline {

class Fruit;
class Obstacle;
class Splash;
class GameObject;

struct FruitElement {
    int32_t fruitID = 0;  // unique within its pool, handed out in creation order from 0
    FruitType fruitType = FruitType::Banana;
    Ref<Fruit> fruit;                  // the clone's Fruit (the template's, in a template record)
    int32_t fruitCollHolderObjID = 0;  // instance id of the clone's collider holder object
};

struct ObstacleElement {
    ObstacleType obstacleType = ObstacleType::Normal;
    Ref<Obstacle> obstacle;
};

struct SplashModel {
    SplashType splashType = SplashType::FruitSplash;
    Ref<Splash> splash;
};

struct FruitDebrisModel {
    FruitType fruitDebrisType = FruitType::Banana;
    Ref<GameObject> debrisTemplate;  // one piece of debris of that fruit, a template object
};

}  // namespace pulpline
