/*
 * Routes a parameter change through the table entry, whose type decides which animator setter runs
 * and which kind of value is accepted. Values are never converted between kinds. Layer weights and
 * the speed reading bypass the table and go straight to the animator. Without an animator the
 * setters do nothing, though a value of the wrong kind still gives its warning.
 */
#include "game/player/character_animation_controller.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/object/game_object.h"

namespace pulpline {

void CharacterAnimationController::Awake() { animator = GetComponent<Animator>(); }

// A parameter without an entry is ignored silently, so each one that game code sets needs a row in
// the table.
void CharacterAnimationController::SetAnimationState(AnimationParameter state, AnimationValue value) {
    // Linear, first match: later entries for the same parameter are never used.
    for (const auto& config : animationConfigs)
        if (config.animationParameter == state) {
            SetAnimationStateConfig(config, value);
            return;
        }
}

void CharacterAnimationController::SetAnimationStateConfig(const AnimationStateConfig& animationStateConfig,
                                                           AnimationValue value) {
    const std::string name = animationStateConfig.GetAnimationString();
    Animator* anim = animator.get();
    switch (animationStateConfig.parameterType) {
        case AnimatorParameterType::Float:
            // The check has to come before std::get, which throws on another kind. A plain 1
            // arrives as an integer and is refused here, while 1.0f passes; the default empty
            // value is refused as well.
            if (!std::holds_alternative<float>(value)) {
                Log::Warning("Invalid value type for Float parameter.");
                return;
            }
            if (anim) anim->SetFloat(name, std::get<float>(value));
            return;
        case AnimatorParameterType::Bool:
            // PlayerController sends Run as a bool and Speed as a float, so their entries must be
            // typed to match.
            if (!std::holds_alternative<bool>(value)) {
                Log::Warning("Invalid value type for Bool parameter.");
                return;
            }
            if (anim) anim->SetBool(name, std::get<bool>(value));
            return;
        case AnimatorParameterType::Int:
            if (!std::holds_alternative<int32_t>(value)) {
                Log::Warning("Invalid value type for Int parameter.");
                return;
            }
            if (anim) anim->SetInteger(name, std::get<int32_t>(value));
            return;
        case AnimatorParameterType::Trigger:
            // The value is not looked at, so even false fires the trigger.
            if (anim) anim->SetTrigger(name);
            return;
    }
}

void CharacterAnimationController::SetLayerWight(int layerIndex, float layerWight) {
    if (Animator* anim = animator.get()) anim->SetLayerWeight(layerIndex, layerWight);
}

float CharacterAnimationController::GetSpeed() const {
    const Animator* anim = animator.get();
    return anim ? anim->GetFloat("Speed") : 0.0f;
}

}  // namespace pulpline
