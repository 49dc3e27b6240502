/*
 * Keeps no clones itself: filling and requests go to the shared clone pool, given the templates
 * and this object's transform.
 */
#include "game/elements/obstacle_pool.h"

#include "engine/math/vector3.h"
#include "engine/object/game_object.h"
#include "game/elements/obstacle.h"

namespace pulpline {

void ObstaclePool::InitObstacles() { spawnedObstacles.Fill(obstacleElements, obstaclesPerType, transform()); }

Obstacle* ObstaclePool::RequestObstacle(ObstacleType type, Transform* parentTransform) {
    const ObstacleElement* chosen = spawnedObstacles.Request(type, obstacleElements, transform());
    if (!chosen) return nullptr;
    Obstacle* item = chosen->obstacle.get();
    // Passed by address, since a null rotation makes HandOutClone keep the clone's own.
    const Vector3 upright{-90.0f, 0.0f, 0.0f};
    HandOutClone(*item->gameObject(), parentTransform, &upright);
    return item;
}

}  // namespace pulpline
