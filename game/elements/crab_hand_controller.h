// CrabHandController: a crab hand that strikes ("Attack") at random intervals of 0.5 to 3 seconds while
// the game is being played (the first counted from when it is enabled), closes for good when the rope
// is cut on it, and hides when the level is won.
#pragma once

#include "engine/anim/animator.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class GameManager;

class CrabHandController : public Cloneable<CrabHandController> {
  public:
    static inline const int HASH_ATTACK = Animator::StringToHash("Attack");
    static inline const int HASH_HIDE = Animator::StringToHash("Hide");
    static constexpr float kMinCutTime = 0.5f;  // seconds between strikes
    static constexpr float kMaxCutTime = 3.0f;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    // Strikes once more and stays closed; later calls do nothing.
    void CloseHand();
    // Sets "Hide" when the animation controller is enabled.
    void StopHand();

    bool handClosedState() const { return handClosed; }
    float nextCutTime() const { return randomCutTime; }
    float timer() const { return cutTimer; }
    Animator* animator() const { return anim.get(); }

  private:
    Ref<Animator> anim;
    Ref<GameManager> gameManager;
    bool handClosed = false;
    float randomCutTime = 0.0f;
    float cutTimer = 0.0f;
};

}  // namespace pulpline
