// The character's animation parameters as game code names them, the kinds of the animation
// controller's parameters, and one entry of the character's parameter table (set with the scene).
#pragma once

#include <string>

namespace pulpline {

// Each value's name is also the name of the animation controller's parameter.
enum class AnimationParameter {
    Idle = 0,
    Wait = 1,
    Walk = 2,
    Run = 3,
    Jump = 4,
    Cry = 5,
    Angry = 6,
    Happy = 7,
    Laugh = 8,
    Sleep = 9,
    StandUp = 10,
    SitDown = 11,
    Exciting = 12,
    Climb = 13,
    Crouch = 14,
    Swim = 15,
    Interact = 16,
    Dance = 17,
    Wave = 18,
    Push = 19,
    Pull = 20,
    Block = 21,
    Dodge = 22,
    Sneak = 23,
    Sprint = 24,
    Speed = 25,
    MovementType = 26,
};

enum class AnimatorParameterType { Float = 0, Bool = 1, Int = 2, Trigger = 3 };

// The name of a parameter, exactly as the animation controller spells it ("" for a value outside the
// enumeration).
const char* AnimationParameterName(AnimationParameter parameter);

struct AnimationStateConfig {
    AnimationParameter animationParameter = AnimationParameter::Idle;
    float animationTime = 1.0f;  // kept with the scene; nothing reads it
    AnimatorParameterType parameterType = AnimatorParameterType::Float;

    std::string GetAnimationString() const { return AnimationParameterName(animationParameter); }
};

}  // namespace pulpline
