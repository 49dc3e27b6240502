// TutorialStepTrigger: a trigger volume that reveals the next step arrow the first time the character
// (a collider on the player layer) walks into it. Each volume advances the steps once at most,
// whichever volume it is; colliders on other layers do nothing.
#pragma once

#include "engine/object/component.h"

namespace pulpline {

class TutorialStepTrigger : public Cloneable<TutorialStepTrigger> {
  public:
    void OnTriggerEnter(Collider& other) override;

    bool triggered() const { return didTrigger; }

  private:
    bool didTrigger = false;
};

}  // namespace pulpline
