#include "game/effects/effects_manager.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "game/ui/animated_text_effect_controller.h"

namespace pulpline {

void EffectsManager::Awake() {
    // Own creation step: the pool fills here; the first lookup registers the singleton.
    InitEffects();
}

void EffectsManager::InitEffects() {
    spawnedEffects.Fill(effectModels, effectPerType, transform(), FindController{});
}

void EffectsManager::FindController::operator()(EffectModel& record, GameObject& clone) const {
    // The text controller wherever it sits among the clone's components; an effect without one keeps
    // its first component after the Transform.
    record.effectController = clone.GetComponent<AnimatedTextEffectController>();
    if (!record.effectController && clone.componentCount() > 1)
        record.effectController = clone.componentAt(1);
}

GameObject* EffectsManager::RequestEffect(EffectType type, Vector3 atPos, Vector3 rot, Transform* parent,
                                          const std::string& textValue, float /*value*/,
                                          Transform* targetToMove) {
    const EffectModel* chosen = spawnedEffects.Request(type, effectModels, transform(), FindController{});
    if (!chosen) return nullptr;

    // Activation may reach code that requests more effects and grows this list: copy what we need.
    GameObject* effect = chosen->obj.get();
    const Ref<Component> controller = chosen->effectController;
    Transform* t = effect->transform();
    t->SetPosition(atPos);
    t->SetEulerAngles(rot);
    if (parent) t->SetParent(parent, true);
    effect->SetActive(true);

    const bool textType = type == EffectType::CoinsEarnedText || type == EffectType::SpendMoneyOnItem;
    if (textType && !textValue.empty())
        if (auto* text = dynamic_cast<AnimatedTextEffectController*>(controller.get()))
            text->InitText(textValue, targetToMove);
    return effect;
}

const std::vector<EffectModel>& EffectsManager::spawned(EffectType type) const {
    static const std::vector<EffectModel> kNone;
    const std::vector<EffectModel>* clones = spawnedEffects.spawned(type);
    return clones ? *clones : kNone;
}

}  // namespace pulpline
