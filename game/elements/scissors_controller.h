// ScissorsController: drives a pair of scissors' animation controller: they snap shut when the rope is
// cut on them, and close and hide when the level is won.
#pragma once

#include "engine/anim/animator.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class ScissorsController : public Cloneable<ScissorsController> {
  public:
    static inline const int HASH_CLOSE = Animator::StringToHash("Close");
    static inline const int HASH_HIDE = Animator::StringToHash("Hide");

    void Awake() override;
    // Closes once; later calls do nothing.
    void CloseScissors();
    // With the animation controller enabled: close (if still open) and hide.
    void StopScissors();

    bool scissorsClosedState() const { return scissorsClosed; }
    Animator* animator() const { return anim.get(); }

  private:
    Ref<Animator> anim;
    bool scissorsClosed = false;
};

}  // namespace pulpline
