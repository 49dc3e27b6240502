// FruitPool: the fruit clones of a level by FruitType, made deactivated when the pool is created. Each
// clone gets a pool-wide id in creation order; every hand-out is remembered, so that the rope contacts'
// collided-fruit map, which knows fruits only by their collider holder's instance id, can be turned back
// into Fruit components. An exhausted type grows by one clone per request; the pool never shrinks
// (a ClonePool).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/component.h"
#include "game/elements/element_records.h"
#include "game/utils/clone_pool.h"

namespace pulpline {

class Transform;

class FruitPool : public Cloneable<FruitPool> {
  public:
    int32_t fruitsPerType = 3;
    std::vector<FruitElement> fruitElements;  // templates, one per type, cloned in list order

    // Fills the pool on creation.
    void Awake() override { InitFruits(); }

    void InitFruits();
    // The first free clone of `type` (growing the pool when all are in use), re-parented to
    // `parentTransform` with local position zero and world rotation Euler(-90, 0, 0), activated.
    // Null when the pool has no template of that type.
    Fruit* RequestFruit(FruitType type, Transform* parentTransform);
    // The Fruit of the first hand-out whose collider holder has instance id `_fruitObjID` (active or
    // not); null when none matches.
    Fruit* GetActivatedFruitWithColliderID(int32_t _fruitObjID) const;

    // Read-only views for tests and tools.
    const std::vector<FruitElement>* spawned(FruitType type) const { return spawnedFruits.spawned(type); }
    const std::vector<FruitElement>& activated() const { return activatedFruits; }
    bool initialised() const { return spawnedFruits.filled(); }

  private:
    // Numbers a new clone and tells it its record.
    struct NameClone {
        int32_t* nextId;
        void operator()(FruitElement& record, Fruit& clone) const;
    };

    ClonePool<FruitElement, &FruitElement::fruitType, &FruitElement::fruit> spawnedFruits;
    std::vector<FruitElement> activatedFruits;
    int32_t _fruitID = 0;
};

}  // namespace pulpline
