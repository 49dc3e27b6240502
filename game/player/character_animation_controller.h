// CharacterAnimationController: stands between game code and the character's animation controller.
// Game code names a parameter by AnimationParameter and passes a tagged value; the component looks the
// parameter up in its table (animationConfigs, first match wins), checks the value's kind against the
// entry's type, and sets the animation controller's parameter of the same name. A value of the wrong
// kind gives a warning line; a trigger accepts anything.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "game/player/animation_state_config.h"

namespace pulpline {

class Animator;

// A float, a bool, a 32-bit integer or nothing; kinds are told apart exactly (an int is no float).
using AnimationValue = std::variant<std::monostate, float, bool, int32_t>;

class CharacterAnimationController : public Cloneable<CharacterAnimationController> {
  public:
    std::vector<AnimationStateConfig> animationConfigs;

    void Awake() override;

    void SetAnimationState(AnimationParameter state, AnimationValue value = {});
    void SetAnimationStateConfig(const AnimationStateConfig& animationStateConfig, AnimationValue value = {});
    void SetLayerWight(int layerIndex, float layerWight);
    // The animation controller's float "Speed"; 0 without an animation controller.
    float GetSpeed() const;

  private:
    Ref<Animator> animator;
};

}  // namespace pulpline
