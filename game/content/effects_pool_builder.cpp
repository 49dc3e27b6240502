/*
 * Creates the effects pool object switched off, gives it one template per effect type and a clone
 * count, then activates it so that it fills from the finished list.
 */
#include "game/content/effects_pool_builder.h"

#include "engine/object/game_object.h"
#include "game/content/effect_templates.h"
#include "game/content/element_templates.h"
#include "game/effects/effects_manager.h"

namespace pulpline {

EffectsManager* BuildEffectsPool() {
    const EffectTemplates& fx = EffectTemplates::Get();
    GameObject* holder = GameObject::Create("EffectsManager");
    // Inactive while it is set up: the pool fills at creation, from the list given here.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<EffectsManager>();
    pool->effectPerType = 3;
    // The getters return const references but the list takes mutable pointers, hence the casts.
    // The templates stay owned by their two template sets, and a write through these pointers
    // would show in later clones.
    pool->effectModels = {
        {EffectType::FruitSplash, const_cast<GameObject*>(&ElementTemplates::Get().fruitBurstEffect()), {}},
        {EffectType::Confetti, const_cast<GameObject*>(&fx.confetti()), {}},
        {EffectType::TNTExplosion, const_cast<GameObject*>(&fx.tntExplosion()), {}},
        {EffectType::Firework, const_cast<GameObject*>(&fx.firework()), {}},
        {EffectType::CoinsEarnedText, const_cast<GameObject*>(&fx.coinsEarnedText()), {}},
        {EffectType::SpendMoneyOnItem, const_cast<GameObject*>(&fx.spendMoneyText()), {}},
    };
    holder->SetActive(true);
    return pool;
}

}  // namespace pulpline
