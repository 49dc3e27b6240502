/*
 * Fills one list per element kind by counting up through the enum values, so that a type cast to
 * int is also its index in the list, which the header's accessors rely on.
 */
#include "game/content/element_templates.h"

#include "engine/object/game_object.h"
#include "game/content/debris_templates.h"
#include "game/content/fruit_templates.h"
#include "game/content/obstacle_templates.h"
#include "game/content/splash_templates.h"

namespace pulpline {

const ElementTemplates& ElementTemplates::Get() {
    static const ElementTemplates templates;
    return templates;
}

ElementTemplates::ElementTemplates() {
    for (int i = 0; i < kFruitTypeCount; ++i) {
        fruits_.push_back(BuildFruitTemplate(static_cast<FruitType>(i)));
        debris_.push_back(BuildDebrisTemplate(static_cast<FruitType>(i)));
    }
    for (int i = 0; i < kObstacleTypeCount; ++i)
        obstacles_.push_back(BuildObstacleTemplate(static_cast<ObstacleType>(i)));
    for (int i = 0; i < kSplashTypeCount; ++i)
        splashes_.push_back(BuildSplashTemplate(static_cast<SplashType>(i)));
    explosion_ = BuildFruitExplosionTemplate();
    burstEffect_ = BuildFruitBurstEffectTemplate();
}

// Defaulted here, where GameObject is a complete type: the unique_ptr members need that to delete.
ElementTemplates::~ElementTemplates() = default;

}  // namespace pulpline
