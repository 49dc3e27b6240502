/*
 * Wraps the shared clone pool for splashes: a request picks a clone by type and re-parents it, and
 * an unmatched type returns null before any hand-out takes place.
 */
#include "game/elements/splash_pool.h"

#include "engine/math/vector3.h"
#include "engine/object/game_object.h"
#include "game/elements/splash.h"

namespace pulpline {

void SplashPool::InitSplashes() { spawnedSplashes.Fill(splashModels, splashesPerType, transform()); }

Splash* SplashPool::RequestSplash(SplashType type, Transform* parentTransform) {
    const SplashModel* chosen = spawnedSplashes.Request(type, splashModels, transform());
    if (!chosen) return nullptr;
    Splash* item = chosen->splash.get();
    HandOutClone(*item->gameObject(), parentTransform, nullptr);  // keeps its own rotation
    return item;
}

}  // namespace pulpline
