#include "game/player/footprint_controller.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/text_resources.h"
#include "game/elements/elements_manager.h"
#include "game/elements/splash.h"

// Until the player controller is part of the build, only isCharacterMoving tells that it walks.
#if __has_include("game/player/player_controller.h")
#include "game/player/player_controller.h"
#define PULPLINE_HAS_PLAYER_CONTROLLER 1
#else
#define PULPLINE_HAS_PLAYER_CONTROLLER 0
#endif

namespace pulpline {

void FootprintController::Start() {
#if PULPLINE_HAS_PLAYER_CONTROLLER
    _pC = GetComponent<PlayerController>();
#endif
    if (snowPrintSplash) currentSplash = snowPrintSplash;
    gameManager = GameManager::instance();
    elements = ElementsManager::instance();
}

bool FootprintController::CharacterMoving() const {
    if (isCharacterMoving) return isCharacterMoving();
#if PULPLINE_HAS_PLAYER_CONTROLLER
    if (const PlayerController* pc = _pC.get()) return pc->IsCharacterMoving();
#endif
    return false;
}

void FootprintController::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->layer() != TextResources::LAYER_FRUIT_SPLASH) return;
    // A splash-layer object without a Splash leaves no colour: prints stop until the next splash.
    currentSplash = other.GetComponent<Splash>();
}

void FootprintController::Update() {
    const GameManager* gm = gameManager.get();
    if (!gm || gm->gameState() != GameState::Started) return;
    if (nextFootprintTime < footprintInterval) nextFootprintTime += Time::deltaTime();
    TryFootprint(isLeftLegStepping ? leftFootTransform.get() : rightFootTransform.get());
}

void FootprintController::TryFootprint(const Transform* foot) {
    if (!CharacterMoving() || nextFootprintTime < footprintInterval || !currentSplash) return;
    if (foot) LeaveFootprint(foot->position(), currentSplash.get());
    // Even without a print (no splash to hand out, no foot): the rhythm goes on.
    nextFootprintTime = 0.0f;
    isLeftLegStepping = !isLeftLegStepping;
}

void FootprintController::LeaveFootprint(Vector3 p, const Splash* s) {
    ElementsManager* pools = elements.get();
    Splash* print = pools ? pools->RequestSplashFromPool(footprintSplashType, nullptr) : nullptr;
    if (!print || !s) return;
    print->ActiveSplash(p, s->GetSplashColor(), footprintSize, kPrintSeconds);
    // Along world x whichever way the character faces; on the floor itself, below fruit splashes.
    const float dx = isLeftLegStepping ? -kFootOffset : kFootOffset;
    print->transform()->SetPosition({p.x + dx, 0.0f, p.z});
    print->transform()->SetRotation(transform()->rotation());
}

}  // namespace pulpline
