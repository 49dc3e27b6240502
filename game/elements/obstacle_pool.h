// ObstaclePool: the obstacle clones of a level by ObstacleType, made deactivated when the pool is
// created, handed out on request (re-parented, local position zero, world rotation Euler(-90, 0, 0)) and
// grown by one clone when a type runs out. A clone is free again once something deactivates it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/component.h"
#include "game/elements/element_records.h"
#include "game/utils/clone_pool.h"

namespace pulpline {

class Transform;

class ObstaclePool : public Cloneable<ObstaclePool> {
  public:
    int32_t obstaclesPerType = 3;
    std::vector<ObstacleElement> obstacleElements;  // templates, one per type

    void Awake() override { InitObstacles(); }

    void InitObstacles();
    // Null when the pool has no template of that type.
    Obstacle* RequestObstacle(ObstacleType type, Transform* parentTransform);

    const std::vector<ObstacleElement>* spawned(ObstacleType type) const {
        return spawnedObstacles.spawned(type);
    }

  private:
    ClonePool<ObstacleElement, &ObstacleElement::obstacleType, &ObstacleElement::obstacle> spawnedObstacles;
};

}  // namespace pulpline
