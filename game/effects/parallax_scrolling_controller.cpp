/*
 * Advances a texture offset by frame time while the level is in play and writes it to a material
 * instance that Awake obtained, using a property id looked up once.
 */
#include "game/effects/parallax_scrolling_controller.h"

#include "engine/render/mesh_renderer.h"
#include "engine/scene/time.h"

namespace pulpline {

void ParallaxScrollingController::Awake() {
    HASH_MAIN_TEX = Material::PropertyToID("_BaseMap");
    auto* renderer = GetComponent<MeshRenderer>();
    if (renderer && matIndex == 0) {
        renderer->material();  // our own instance: other users of the shared material stay still
        scrollingMat = renderer->sharedMaterial;
    }
}

void ParallaxScrollingController::Start() { gameManager = GameManager::instance(); }

void ParallaxScrollingController::Update() {
    const GameManager* gm = gameManager.get();
    if (!gm || gm->gameState() != GameState::Started) return;
    currOffset.x += Time::deltaTime() * scrollSpeed;
    // Subtracting keeps the overshoot, so 1.02 becomes 0.02 instead of restarting at 0.
    if (currOffset.x > 1.0f) currOffset.x -= 1.0f;
    if (Material* m = scrollingMat.get()) m->SetTextureOffset(HASH_MAIN_TEX, currOffset);
}

}  // namespace pulpline
