/*
 * Keeps a set of ready-made explosion objects and lends them out by their active flag. Awake fills
 * the list and leaves each clone inactive, which marks it as free; RequestFruitExplosion takes one
 * by activating it. Nothing here deactivates it again, so an object stays taken until something
 * else does.
 */
#include "game/elements/fruit_explosions_manager.h"

#include "engine/log/log.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "game/elements/fruit_explosion.h"

namespace pulpline {

void FruitExplosionsManager::Awake() {
    fruitExplosionModels.clear();
    const GameObject* source = fruitExplosionTemplate.get();
    for (int32_t i = 0; i < totalFruitExplosions && source; ++i) {
        GameObject* clone = Instantiate(*source, transform());
        if (!clone) continue;  // the copy gave way while coming alive
        FruitExplosionModel model;
        model.obj = clone;
        model.fruitExplosionController = clone->GetComponent<FruitExplosion>();
        fruitExplosionModels.push_back(model);
        clone->SetActive(false);
    }
}

void FruitExplosionsManager::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void FruitExplosionsManager::RequestFruitExplosion(FruitType fruitType, Vector3 pos) {
    const FruitExplosionModel* free = nullptr;
    for (const auto& m : fruitExplosionModels)
        if (m.obj && !m.obj->activeSelf()) {
            free = &m;
            break;
        }
    if (!free) {
        Log::Warning("There is no available explosion fruit in the pool!");
        return;
    }
    GameObject* obj = free->obj.get();
    // Placed before ExplodeFruit runs, because the debris starts from this object's position.
    obj->transform()->SetPosition(pos);
    obj->SetActive(true);
    if (FruitExplosion* explosion = free->fruitExplosionController.get()) explosion->ExplodeFruit(fruitType);
}

}  // namespace pulpline
