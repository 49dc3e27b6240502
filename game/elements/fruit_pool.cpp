/*
 * Names fruit clones, hands them out and remembers each hand-out. Filling and growing the pool
 * share one naming step and one counter, and the lookup reads only the hand-out list, so a clone
 * never requested is not found.
 */
#include "game/elements/fruit_pool.h"

#include "engine/math/vector3.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "game/elements/fruit.h"

namespace pulpline {

void FruitPool::NameClone::operator()(FruitElement& record, Fruit& clone) const {
    record.fruitID = (*nextId)++;
    if (Transform* holder = clone.collider.get())
        record.fruitCollHolderObjID = static_cast<int32_t>(holder->gameObject()->GetInstanceID());
    // Must come last, so that the clone's own copy carries both ids.
    clone.fruitElement = record;
}

void FruitPool::InitFruits() {
    // Refilling would restart the ids at 0.
    if (spawnedFruits.filled()) return;
    _fruitID = 0;
    spawnedFruits.Fill(fruitElements, fruitsPerType, transform(), NameClone{&_fruitID});
    activatedFruits.clear();
}

Fruit* FruitPool::RequestFruit(FruitType type, Transform* parentTransform) {
    // Growth continues the numbering: two types of 3 clones take 0 to 5, the next clone 6.
    const FruitElement* chosen =
        spawnedFruits.Request(type, fruitElements, transform(), NameClone{&_fruitID});
    if (!chosen) return nullptr;
    // Copied first: switching the clone on may run code that grows the pool.
    const FruitElement record = *chosen;
    const Vector3 upright{-90.0f, 0.0f, 0.0f};
    HandOutClone(*record.fruit->gameObject(), parentTransform, &upright);
    // A reused clone is listed again with the same holder id, so the first match still finds it.
    activatedFruits.push_back(record);
    return record.fruit.get();
}

Fruit* FruitPool::GetActivatedFruitWithColliderID(int32_t _fruitObjID) const {
    for (const FruitElement& e : activatedFruits)
        if (e.fruitCollHolderObjID == _fruitObjID) return e.fruit.get();
    return nullptr;
}

}  // namespace pulpline
