/*
 * Finds a fruit type's debris template by a linear scan that stops at the first match, even one
 * whose template is null.
 */
#include "game/elements/fruit_debris_pool.h"

#include "engine/object/game_object.h"

namespace pulpline {

GameObject* FruitDebrisPool::GetDebrisModel(FruitType fruitType) const {
    for (const FruitDebrisModel& m : fruitDebrisModels)
        if (m.fruitDebrisType == fruitType) return m.debrisTemplate.get();
    return nullptr;
}

}  // namespace pulpline
