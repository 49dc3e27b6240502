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
    spawnedEffects.clear();
    for (const EffectModel& model : effectModels) {
        std::vector<EffectModel> clones;
        for (int i = 0; i < effectPerType; ++i) {
            EffectModel clone = CloneTemplate(model);
            if (clone.obj) clones.push_back(std::move(clone));
        }
        spawnedEffects[model.effectType] = std::move(clones);
    }
}

EffectModel EffectsManager::CloneTemplate(const EffectModel& model) {
    EffectModel record;
    record.effectType = model.effectType;
    const GameObject* original = model.obj.get();
    if (!original) return record;
    GameObject* clone = Instantiate(*original, transform());
    if (!clone) return record;
    clone->SetActive(false);
    record.obj = clone;
    // The text controller wherever it sits among the clone's components; an effect without one keeps
    // its first component after the Transform.
    record.effectController = clone->GetComponent<AnimatedTextEffectController>();
    if (!record.effectController && clone->componentCount() > 1)
        record.effectController = clone->componentAt(1);
    return record;
}

GameObject* EffectsManager::RequestEffect(EffectType type, Vector3 atPos, Vector3 rot, Transform* parent,
                                          const std::string& textValue, float /*value*/,
                                          Transform* targetToMove) {
    auto it = spawnedEffects.find(type);
    if (it == spawnedEffects.end()) return nullptr;
    std::vector<EffectModel>& list = it->second;

    EffectModel* chosen = nullptr;
    for (EffectModel& record : list) {
        const GameObject* g = record.obj.get();
        if (g && !g->activeInHierarchy()) {
            chosen = &record;
            break;
        }
    }
    if (!chosen) {
        // Every clone is playing: grow by one, from the first template of this type.
        for (const EffectModel& model : effectModels) {
            if (model.effectType != type) continue;
            EffectModel clone = CloneTemplate(model);
            if (!clone.obj) break;
            list.push_back(std::move(clone));
            chosen = &list.back();
            break;
        }
        if (!chosen) return nullptr;
    }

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
    auto it = spawnedEffects.find(type);
    return it == spawnedEffects.end() ? kNone : it->second;
}

}  // namespace pulpline
