/*
 * Turns the player's first entry into a volume into one MoveToNextStep call on the arrow
 * controller.
 */
#include "game/ui/tutorial_step_trigger.h"

#include "engine/object/game_object.h"
#include "engine/physics/collider.h"
#include "game/core/text_resources.h"
#include "game/ui/tutorial_arrow_step_controller.h"

namespace pulpline {

void TutorialStepTrigger::OnTriggerEnter(Collider& other) {
    const GameObject* g = other.gameObject();
    // Other layers return before the flag is set, so they do not use up the volume.
    if (didTrigger || !g || g->layer() != TextResources::LAYER_PLAYER) return;
    didTrigger = true;
    if (TutorialArrowStepController* steps = TutorialArrowStepController::instance()) steps->MoveToNextStep();
}

}  // namespace pulpline
