// Test helper: a main scene with everything the level elements talk to — the menus and game state (from
// support/menu_scene.h), an effects pool holding the juice burst, confetti and TNT effects, the element
// pools filled from the game's templates, and the fruit explosions manager — registered as scene 1.
#pragma once

#include <memory>

#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"
#include "game/content/element_pools_builder.h"
#include "game/content/element_templates.h"
#include "game/effects/effects_manager.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit_explosions_manager.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {

// An effect that stays in use (it never switches itself off).
class StayingEffect : public Cloneable<StayingEffect> {};

inline const GameObject& StayingEffectTemplate(const char* name) {
    static std::unique_ptr<GameObject> confetti, tnt;
    std::unique_ptr<GameObject>& slot = std::string(name) == "Confetti" ? confetti : tnt;
    if (!slot) {
        slot = GameObject::CreateTemplate(name);
        slot->AddComponent<StayingEffect>();
    }
    return *slot;
}

struct ElementsSceneObjects {
    Ref<EffectsManager> effects;
    Ref<ElementsManager> elements;
    Ref<FruitExplosionsManager> explosions;
};

inline ElementsSceneObjects& ElementsObjects() {
    static ElementsSceneObjects objects;
    return objects;
}

inline void BuildElementsScene() {
    BuildMenuScene();
    GameObject* fx = GameObject::Create("EffectsManager");
    fx->SetActive(false);
    auto* effects = fx->AddComponent<EffectsManager>();
    auto tpl = [](const GameObject& g) { return Ref<GameObject>(const_cast<GameObject*>(&g)); };
    effects->effectModels = {
        {EffectType::FruitSplash, tpl(ElementTemplates::Get().fruitBurstEffect()), {}},
        {EffectType::Confetti, tpl(StayingEffectTemplate("Confetti")), {}},
        {EffectType::TNTExplosion, tpl(StayingEffectTemplate("TNTExplosion")), {}},
    };
    fx->SetActive(true);
    BuildElementPools();
    BuildFruitExplosions();
    ElementsSceneObjects& s = ElementsObjects();
    s.effects = effects;
    s.elements = FindObjectOfType<ElementsManager>();
    s.explosions = FindObjectOfType<FruitExplosionsManager>();
}

// Loads the scene as number 1 and runs its first frame: the game is Started.
class ElementsSceneTest : public RuntimeTest {
  protected:
    ElementsSceneTest() {
        rt.scenes().Register(1, BuildElementsScene);
        rt.scenes().LoadScene(1);
        Step();
    }
    ElementsManager& elements() { return *ElementsObjects().elements; }
    EffectsManager& effects() { return *ElementsObjects().effects; }
    FruitExplosionsManager& explosions() { return *ElementsObjects().explosions; }
    int ActiveEffects(EffectType type) {
        int n = 0;
        for (const EffectModel& m : effects().spawned(type))
            if (m.obj && m.obj->activeSelf()) ++n;
        return n;
    }
    int ActiveExplosions() {
        int n = 0;
        for (const auto& m : explosions().models())
            if (m.obj && m.obj->activeSelf()) ++n;
        return n;
    }
};

}  // namespace pulpline::test
