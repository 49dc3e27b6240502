// BombController: drives a bomb's animation controller; when the level is won the bomb hides.
#pragma once

#include "engine/anim/animator.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class BombController : public Cloneable<BombController> {
  public:
    static inline const int HASH_HIDE = Animator::StringToHash("Hide");

    void Awake() override;
    // Sets "Hide" when the animation controller is enabled.
    void OnStop();

    Animator* animator() const { return anim.get(); }

  private:
    Ref<Animator> anim;
};

}  // namespace pulpline
