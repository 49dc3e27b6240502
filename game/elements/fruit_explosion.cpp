/*
 * Throws the debris of one burst. ExplodeFruit finds the template once through ElementsManager,
 * then SpawnDebris clones, pushes and schedules the removal of each piece. A missing manager,
 * table or template ends in the same warning and no debris.
 */
#include "game/elements/fruit_explosion.h"

#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/math/quaternion.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/scene/runtime.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit_debris_pool.h"

namespace pulpline {

void FruitExplosion::ExplodeFruit(FruitType fruitType) {
    ElementsManager* elements = ElementsManager::instance();
    const FruitDebrisPool* table = elements ? elements->fruitDebrisPool.get() : nullptr;
    const GameObject* debris = table ? table->GetDebrisModel(fruitType) : nullptr;
    if (!debris) {
        Log::Warning("Couldn't find debris prefab for: " + std::string(ToString(fruitType)));
        return;
    }
    for (int32_t i = 0; i < debrisCount; ++i) SpawnDebris(*debris);
}

void FruitExplosion::SpawnDebris(const GameObject& debrisTemplate) {
    GameObject* piece = Instantiate(debrisTemplate, transform()->position(), Quaternion::identity(), nullptr);
    if (!piece) return;
    if (auto* body = piece->GetComponent<Rigidbody>()) {
        Vector3 force = Random::onUnitSphere() * explosionForce;
        // Debris flies up and out, never into the floor.
        if (force.y < 0.1f) force.y = std::fabs(force.y);
        body->AddForce(force, ForceMode::Impulse);
    }
    // Outside the body check, so a piece without a rigid body is removed too.
    Destroy(piece, Random::Range(minDeactivateTime, maxDeactivateTime));
}

}  // namespace pulpline
