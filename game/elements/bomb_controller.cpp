/*
 * Caches the Animator at Awake so that OnStop can set its hide flag later.
 */
#include "game/elements/bomb_controller.h"

#include "engine/object/game_object.h"

namespace pulpline {

void BombController::Awake() { anim = GetComponent<Animator>(); }

void BombController::OnStop() {
    Animator* a = anim.get();
    if (a && a->enabled()) a->SetBool(HASH_HIDE, true);
}

}  // namespace pulpline
