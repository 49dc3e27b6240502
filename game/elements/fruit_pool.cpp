/*
 * Creates fruit clones and hands them out again once they are inactive. MakeClone builds each
 * clone with its record, for the first fill and for later growth alike; RequestFruit picks a free
 * one, places it and notes the hand-out. The clone's active state is the only mark of being in
 * use.
 */
#include "game/elements/fruit_pool.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "game/elements/fruit.h"

namespace pulpline {

void FruitPool::InitFruits() {
    if (didInit) return;
    didInit = true;
    spawnedFruits.clear();
    _fruitID = 0;
    for (const FruitElement& t : fruitElements) {
        std::vector<FruitElement> list;
        for (int32_t i = 0; i < fruitsPerType; ++i) {
            FruitElement e = MakeClone(t);
            if (e.fruit) list.push_back(e);
        }
        // Stored even when every clone failed, because RequestFruit gives up on a type without an
        // entry but can grow an empty list.
        spawnedFruits[t.fruitType] = std::move(list);
    }
    activatedFruits.clear();
}

FruitElement FruitPool::MakeClone(const FruitElement& fruitTemplate) {
    FruitElement record;
    record.fruitType = fruitTemplate.fruitType;
    const Fruit* source = fruitTemplate.fruit.get();
    if (!source) return record;
    Fruit* clone = Instantiate(*source, transform());
    if (!clone) return record;
    clone->gameObject()->SetActive(false);
    record.fruit = clone;
    // Only a successful clone uses up an id. With 3 per type and no failures, the second type gets
    // 3 to 5.
    record.fruitID = _fruitID++;
    if (Transform* holder = clone->collider.get())
        record.fruitCollHolderObjID = static_cast<int32_t>(holder->gameObject()->GetInstanceID());
    // The fruit carries its own copy of the record, from which a burst reads its type and the id
    // it reports to the level.
    clone->fruitElement = record;
    return record;
}

Fruit* FruitPool::RequestFruit(FruitType type, Transform* parentTransform) {
    auto it = spawnedFruits.find(type);
    if (it == spawnedFruits.end()) return nullptr;
    std::vector<FruitElement>& list = it->second;
    const FruitElement* chosen = nullptr;
    for (const FruitElement& e : list)
        if (e.fruit && !e.fruit->gameObject()->activeInHierarchy()) {
            chosen = &e;
            break;
        }
    if (!chosen) {
        for (const FruitElement& t : fruitElements)
            if (t.fruitType == type) {
                FruitElement grown = MakeClone(t);
                if (!grown.fruit) return nullptr;
                list.push_back(grown);
                // Taken after the push, which may move the list's elements.
                chosen = &list.back();
                break;
            }
        if (!chosen) return nullptr;
    }
    Fruit* fruit = chosen->fruit.get();
    Transform* t = fruit->transform();
    // Parented first: the zero local position below is relative to the new parent, and the world
    // rotation must be set last to hold whatever the parent's rotation is.
    t->SetParent(parentTransform, true);
    t->SetLocalPosition(Vector3::zero());
    t->SetEulerAngles({-90.0f, 0.0f, 0.0f});
    fruit->gameObject()->SetActive(true);
    activatedFruits.push_back(*chosen);
    return fruit;
}

Fruit* FruitPool::GetActivatedFruitWithColliderID(int32_t _fruitObjID) const {
    // A clone handed out again is listed again with the same holder id, so the first match still
    // gives the right fruit.
    for (const FruitElement& e : activatedFruits)
        if (e.fruitCollHolderObjID == _fruitObjID) return e.fruit.get();
    return nullptr;
}

const std::vector<FruitElement>* FruitPool::spawned(FruitType type) const {
    auto it = spawnedFruits.find(type);
    return it == spawnedFruits.end() ? nullptr : &it->second;
}

}  // namespace pulpline
