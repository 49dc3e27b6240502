/*
 * Hides all look variants, then places the decal and shows one picked at random in the given tint.
 * With a positive time it also schedules its own deactivation, which is what makes it free for
 * SplashPool again.
 */
#include "game/elements/splash.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/random/random.h"
#include "engine/render/mesh_renderer.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

void Splash::ActiveSplash(Vector3 position, Color splashColor, float scale, float activeTime) {
    for (const auto& variant : splashes)
        if (MeshRenderer* r = variant.get()) r->set_enabled(false);
    // The random pick below needs at least one variant.
    if (splashes.empty()) return;

    const int index = Random::Range(0, static_cast<int>(splashes.size()));
    transform()->SetPosition({position.x, kFloorHeight, position.z});
    transform()->SetLocalScale(Vector3::one() * scale);
    currentColor = splashColor;
    MeshRenderer* chosen = splashes[index].get();
    if (chosen) {
        chosen->material()->SetColor("_BaseColor", splashColor);
        chosen->set_enabled(true);
    }
    if (activeTime > 0.0f) {
        // The delayed action holds Refs and checks each one, because the renderer or the object
        // may be destroyed before the time is up.
        Ref<MeshRenderer> shown(chosen);
        Ref<GameObject> self(gameObject());
        if (CoroutineUtils* utils = CoroutineUtils::instance())
            utils->DelayedAction(
                [shown, self] {
                    if (MeshRenderer* r = shown.get()) r->set_enabled(false);
                    if (GameObject* g = self.get()) g->SetActive(false);
                },
                activeTime);
    }
}

}  // namespace pulpline
