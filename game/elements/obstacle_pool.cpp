/*
 * Fills a map from type to inactive clones once, then answers each request with the first clone
 * that is inactive in the hierarchy. There is no call to give a clone back, since its active state
 * is the only record of use. Clones made when a list runs out stay in it, so the lists only grow.
 */
#include "game/elements/obstacle_pool.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "game/elements/obstacle.h"

namespace pulpline {

void ObstaclePool::InitObstacles() {
    // A second filling would drop the lists and with them the track of clones already handed out.
    if (didInit) return;
    didInit = true;
    spawnedObstacles.clear();
    for (const ObstacleElement& t : obstacleElements) {
        std::vector<ObstacleElement> list;
        for (int32_t i = 0; i < obstaclesPerType; ++i) {
            ObstacleElement e = MakeClone(t);
            if (e.obstacle) list.push_back(e);
        }
        // Assigned, not appended, so a type needs a single template. The entry exists even if no
        // clone could be made, which lets a later request still try to grow it.
        spawnedObstacles[t.obstacleType] = std::move(list);
    }
}

ObstacleElement ObstaclePool::MakeClone(const ObstacleElement& obstacleTemplate) {
    ObstacleElement record;
    record.obstacleType = obstacleTemplate.obstacleType;
    const Obstacle* source = obstacleTemplate.obstacle.get();
    if (!source) return record;
    Obstacle* clone = Instantiate(*source, transform());
    if (!clone) return record;
    // An active clone would look taken to RequestObstacle and never be handed out.
    clone->gameObject()->SetActive(false);
    record.obstacle = clone;
    return record;
}

Obstacle* ObstaclePool::RequestObstacle(ObstacleType type, Transform* parentTransform) {
    auto it = spawnedObstacles.find(type);
    if (it == spawnedObstacles.end()) return nullptr;
    std::vector<ObstacleElement>& list = it->second;
    Obstacle* obstacle = nullptr;
    for (const ObstacleElement& e : list)
        if (e.obstacle && !e.obstacle->gameObject()->activeInHierarchy()) {
            obstacle = e.obstacle.get();
            break;
        }
    if (!obstacle) {
        for (const ObstacleElement& t : obstacleElements)
            if (t.obstacleType == type) {
                ObstacleElement grown = MakeClone(t);
                if (!grown.obstacle) return nullptr;
                list.push_back(grown);
                obstacle = grown.obstacle.get();
                break;
            }
        if (!obstacle) return nullptr;
    }
    Transform* t = obstacle->transform();
    t->SetParent(parentTransform, true);
    // Set after parenting, so zero means the new parent's origin. The rotation is in world space
    // and ignores how the parent is turned.
    t->SetLocalPosition(Vector3::zero());
    t->SetEulerAngles({-90.0f, 0.0f, 0.0f});
    obstacle->gameObject()->SetActive(true);
    return obstacle;
}

// The list belongs to the pool, and a request that grows it can move its records, so don't hold on
// to references into it.
const std::vector<ObstacleElement>* ObstaclePool::spawned(ObstacleType type) const {
    auto it = spawnedObstacles.find(type);
    return it == spawnedObstacles.end() ? nullptr : &it->second;
}

}  // namespace pulpline
