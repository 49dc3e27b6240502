#include "game/elements/crab_hand_controller.h"

#include "engine/object/game_object.h"
#include "engine/random/random.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/effects/game_sounds.h"

namespace pulpline {

void CrabHandController::Awake() { anim = GetComponent<Animator>(); }

void CrabHandController::OnEnable() {
    // Pooled hands are made when the scene loads, before the level's random stream is seeded: the
    // first interval is drawn when the hand is handed to the level, so its strikes follow that stream.
    randomCutTime = Random::Range(kMinCutTime, kMaxCutTime);
    cutTimer = 0.0f;
}

void CrabHandController::Start() { gameManager = GameManager::instance(); }

void CrabHandController::Update() {
    const GameManager* gm = gameManager.get();
    if (handClosed || !gm || gm->gameState() != GameState::Started) return;
    cutTimer += Time::deltaTime();
    if (cutTimer > randomCutTime) {
        cutTimer = 0.0f;
        randomCutTime = Random::Range(kMinCutTime, kMaxCutTime);
        if (Animator* a = anim.get()) a->SetTrigger(HASH_ATTACK);
        GameSounds::CrabStrike();
    }
}

void CrabHandController::CloseHand() {
    if (handClosed) return;
    // Set before the last strike is triggered, so repeated calls cannot trigger another; this
    // strike does not call CrabStrike.
    handClosed = true;
    if (Animator* a = anim.get()) a->SetTrigger(HASH_ATTACK);
}

void CrabHandController::StopHand() {
    Animator* a = anim.get();
    if (a && a->enabled()) a->SetBool(HASH_HIDE, true);
}

}  // namespace pulpline
