/*
 * Sets the animator's close and hide flags; closing is latched even without an animator, whereas a
 * stop with a missing or disabled one changes nothing.
 */
#include "game/elements/scissors_controller.h"

#include "engine/object/game_object.h"

namespace pulpline {

void ScissorsController::Awake() { anim = GetComponent<Animator>(); }

void ScissorsController::CloseScissors() {
    if (scissorsClosed) return;
    scissorsClosed = true;
    if (Animator* a = anim.get()) a->SetBool(HASH_CLOSE, true);
}

void ScissorsController::StopScissors() {
    Animator* a = anim.get();
    if (!a || !a->enabled()) return;
    CloseScissors();
    a->SetBool(HASH_HIDE, true);
}

}  // namespace pulpline
