// SplashPool: the splash decal clones by SplashType (fruit juice splashes, footprints), made deactivated
// when the pool is created and handed out on request; a hand-out keeps the splash's rotation (the
// splash's own activation places and scales it). A singleton with its own creation step: the filling
// runs on creation and the first lookup registers it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/mono_singleton.h"
#include "game/elements/element_records.h"
#include "game/utils/clone_pool.h"

namespace pulpline {

class Transform;

class SplashPool : public Cloneable<SplashPool, MonoSingleton<SplashPool>> {
  public:
    int32_t splashesPerType = 3;
    std::vector<SplashModel> splashModels;  // templates, one per type

    // Own creation step: fill the pool (no singleton registration on creation).
    void Awake() override { InitSplashes(); }

    void InitSplashes();
    // Null when the pool has no template of that type.
    Splash* RequestSplash(SplashType type, Transform* parentTransform);

    const std::vector<SplashModel>* spawned(SplashType type) const { return spawnedSplashes.spawned(type); }

  private:
    ClonePool<SplashModel, &SplashModel::splashType, &SplashModel::splash> spawnedSplashes;
};

}  // namespace pulpline
