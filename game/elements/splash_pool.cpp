/*
 * Prepares inactive decals per type once and lends out the first one that is inactive in the
 * hierarchy. A loan ends when the decal's object is deactivated, as Splash does itself after a
 * positive display time. Decals that stay on the floor are never free, so further requests make
 * the pool grow one clone at a time.
 */
#include "game/elements/splash_pool.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "game/elements/splash.h"

namespace pulpline {

void SplashPool::InitSplashes() {
    // Filling again would lose track of the decals already lent out.
    if (didInit) return;
    didInit = true;
    spawnedSplashes.clear();
    for (const SplashModel& t : splashModels) {
        std::vector<SplashModel> list;
        for (int32_t i = 0; i < splashesPerType; ++i) {
            SplashModel m = MakeClone(t);
            if (m.splash) list.push_back(m);
        }
        // This replaces any earlier list of the same type, so each type takes one template.
        spawnedSplashes[t.splashType] = std::move(list);
    }
}

SplashModel SplashPool::MakeClone(const SplashModel& splashTemplate) {
    SplashModel record;
    record.splashType = splashTemplate.splashType;
    const Splash* source = splashTemplate.splash.get();
    if (!source) return record;
    Splash* clone = Instantiate(*source, transform());
    if (!clone) return record;
    // The search in RequestSplash takes only inactive decals, so a new one has to start that way.
    clone->gameObject()->SetActive(false);
    record.splash = clone;
    return record;
}

Splash* SplashPool::RequestSplash(SplashType type, Transform* parentTransform) {
    auto it = spawnedSplashes.find(type);
    if (it == spawnedSplashes.end()) return nullptr;
    std::vector<SplashModel>& list = it->second;
    Splash* splash = nullptr;
    for (const SplashModel& m : list)
        if (m.splash && !m.splash->gameObject()->activeInHierarchy()) {
            splash = m.splash.get();
            break;
        }
    if (!splash) {
        // The first template of the type is cloned; the new decal joins the list and can be reused
        // later.
        for (const SplashModel& t : splashModels)
            if (t.splashType == type) {
                SplashModel grown = MakeClone(t);
                if (!grown.splash) return nullptr;
                list.push_back(grown);
                splash = grown.splash.get();
                break;
            }
        if (!splash) return nullptr;
    }
    Transform* t = splash->transform();
    t->SetParent(parentTransform, true);
    t->SetLocalPosition(Vector3::zero());
    splash->gameObject()->SetActive(true);
    return splash;
}

// Null means the type had no template when the pool was filled; an empty list means that its
// clones could not be made.
const std::vector<SplashModel>* SplashPool::spawned(SplashType type) const {
    auto it = spawnedSplashes.find(type);
    return it == spawnedSplashes.end() ? nullptr : &it->second;
}

}  // namespace pulpline
