// EffectsManager: filling, growth when a type runs out, the parent rule, the text rule, and types
// without a template.
#include "game/effects/effects_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/text_label.h"
#include "game/ui/animated_text_effect_controller.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// An effect that stays in use until the test frees it.
class Marker : public Cloneable<Marker> {};

// Provides two templates, a plain effect and a floating text, and a pool that knows just these two
// types. A test needing another type registers its own template.
class EffectsManagerTest : public RuntimeTest {
  protected:
    EffectsManagerTest() {
        splash = GameObject::CreateTemplate("FruitSplash");
        splash->AddComponent<Marker>();
        coins = GameObject::CreateTemplate("CoinsEarnedText");
        coins->AddComponent<AnimatedTextEffectController>();
        // The text sits on a child of the template, so each clone brings a label of its own and
        // two texts can show different amounts.
        GameObject* label = GameObject::Create("Label", coins->transform());
        label->AddComponent<WorldText>();
        Step();
    }
    // The pool fills itself when its object is switched on, so the object stays off until the
    // count and the templates are set. Added to an active object, the pool would fill before it
    // had either.
    EffectsManager* MakePool(int perType) {
        GameObject* g = GameObject::Create("EffectsManager");
        g->SetActive(false);
        auto* pool = g->AddComponent<EffectsManager>();
        pool->effectPerType = perType;
        // The records borrow the templates; the fixture keeps ownership and must outlive the
        // pool's use of them. The third field stays empty here and is filled in the records of the
        // clones.
        pool->effectModels = {{EffectType::FruitSplash, splash.get(), {}},
                              {EffectType::CoinsEarnedText, coins.get(), {}}};
        g->SetActive(true);
        return pool;
    }
    // Uses one fixed pose, so tests can check position and rotation against known values. Returns
    // null for a type without a template.
    GameObject* Request(EffectsManager* pool, EffectType type, Transform* parent = nullptr,
                        std::string text = "") {
        return pool->RequestEffect(type, {1, 2, 3}, {0, 90, 0}, parent, text, -1.0f, nullptr);
    }

    // Being members of the derived class, the templates are destroyed before the base part of the
    // fixture.
    std::unique_ptr<GameObject> splash, coins;
};

TEST_F(EffectsManagerTest, FillsEachTypeWithInactiveClonesUnderTheManager) {
    EffectsManager* pool = MakePool(3);
    for (EffectType type : {EffectType::FruitSplash, EffectType::CoinsEarnedText}) {
        const auto& clones = pool->spawned(type);
        ASSERT_EQ(clones.size(), 3u);
        for (const EffectModel& m : clones) {
            EXPECT_EQ(m.effectType, type);
            EXPECT_FALSE(m.obj->activeSelf());
            // Compared as the direct parent: idle clones sit right under the manager's object.
            EXPECT_EQ(m.obj->transform()->parent(), pool->transform());
            ASSERT_TRUE(m.effectController);  // the first component after the Transform
        }
    }
    EXPECT_NE(dynamic_cast<Marker*>(pool->spawned(EffectType::FruitSplash)[0].effectController.get()),
              nullptr);
    EXPECT_EQ(EffectsManager::instance(), pool);  // registered at the first lookup
}

// Registration on creation never runs for this pool, so it keeps its type's persist flag as the base
// sets it and still dies with its scene.
TEST_F(EffectsManagerTest, BoundToItsSceneWithoutAnInitOfItsOwn) {
    // The scene's setup makes the pool, so each load of scene 1 creates a new one belonging to
    // that scene.
    rt.scenes().Register(1, [this] { MakePool(1); });
    rt.scenes().LoadScene(1);
    Step();
    // A Ref turns false once its object is destroyed, which a raw pointer could not show after the
    // second load.
    Ref<EffectsManager> first(EffectsManager::instance());
    ASSERT_TRUE(first);
    EXPECT_TRUE(MonoSingleton<EffectsManager>::persistOnSceneLoad);
    // The persist flag is true, yet the pool still belongs to the active scene: the flag alone
    // does not move it out.
    EXPECT_EQ(first->gameObject()->scene(), &rt.scenes().activeScene());

    rt.scenes().LoadScene(1);
    Step();
    EXPECT_FALSE(first);
    // The first pool is gone by now, so this lookup has to find and register the new scene's pool
    // instead of returning a stale pointer.
    EffectsManager* second = EffectsManager::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject()->scene(), &rt.scenes().activeScene());
    EXPECT_TRUE(MonoSingleton<EffectsManager>::persistOnSceneLoad);
}

// A clone counts as free when its object is inactive. Marker never switches its object off, so the
// three clones stay busy until the test frees one.
TEST_F(EffectsManagerTest, FourthBurstWhileThreePlayGrowsThePool) {
    EffectsManager* pool = MakePool(3);
    GameObject* first = Request(pool, EffectType::FruitSplash);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform()->position(), (Vector3{1, 2, 3}));
    // The angle is read back from a stored rotation, so a small rounding error is allowed.
    EXPECT_NEAR(first->transform()->eulerAngles().y, 90.0f, 1e-3f);
    Request(pool, EffectType::FruitSplash);
    Request(pool, EffectType::FruitSplash);
    EXPECT_EQ(pool->spawned(EffectType::FruitSplash).size(), 3u);
    GameObject* fourth = Request(pool, EffectType::FruitSplash);
    EXPECT_EQ(pool->spawned(EffectType::FruitSplash).size(), 4u);
    // A clone made on demand goes to the end of the type's list and is the one handed out at once.
    EXPECT_EQ(pool->spawned(EffectType::FruitSplash).back().obj.get(), fourth);
    EXPECT_EQ(fourth->transform()->parent(), pool->transform());

    first->SetActive(false);  // done playing: the next request takes it again, no growth
    EXPECT_EQ(Request(pool, EffectType::FruitSplash), first);
    EXPECT_EQ(pool->spawned(EffectType::FruitSplash).size(), 4u);
}

// A count of 0 is valid: the request itself makes the first clone, through the same growth as a
// full pool.
TEST_F(EffectsManagerTest, ZeroPerTypeStartsEmptyAndGrowsOnDemand) {
    EffectsManager* pool = MakePool(0);
    EXPECT_TRUE(pool->spawned(EffectType::FruitSplash).empty());
    EXPECT_NE(Request(pool, EffectType::FruitSplash), nullptr);
    EXPECT_EQ(pool->spawned(EffectType::FruitSplash).size(), 1u);
}

TEST_F(EffectsManagerTest, TypesWithoutATemplateGetNothing) {
    // Capturing starts before the pool is made, so a message logged while filling would fail the
    // test as well as one logged by the request.
    LogCapture log;
    EffectsManager* pool = MakePool(1);
    EXPECT_EQ(Request(pool, EffectType::Firework), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(EffectsManagerTest, AParentKeepsTheEffectUntilAnotherParentIsGiven) {
    EffectsManager* pool = MakePool(1);
    GameObject* holder = GameObject::Create("Fruit");
    // Away from the origin, so an effect placed in the holder's local space would land at x 11
    // instead of 1.
    holder->transform()->SetPosition({10, 0, 0});
    GameObject* fx = Request(pool, EffectType::FruitSplash, holder->transform());
    EXPECT_EQ(fx->transform()->parent(), holder->transform());
    EXPECT_EQ(fx->transform()->position(), (Vector3{1, 2, 3}));  // the world pose is kept
    // With one clone per type, freeing it makes the next request take this same object, still
    // attached to the holder.
    fx->SetActive(false);
    GameObject* again =
        pool->RequestEffect(EffectType::FruitSplash, {4, 0, 4}, {}, nullptr, "", -1.0f, nullptr);
    EXPECT_EQ(again, fx);
    EXPECT_EQ(again->transform()->parent(), holder->transform());  // not taken back under the manager
    EXPECT_EQ(again->transform()->position(), (Vector3{4, 0, 4}));
}

// An empty text still shows the effect but leaves its label and animation alone; any other text is
// written to the label and starts the animation.
TEST_F(EffectsManagerTest, TextTypesStartTheirFloatingTextOnlyWithAText) {
    EffectsManager* pool = MakePool(2);
    GameObject* plain = Request(pool, EffectType::CoinsEarnedText);
    auto* plainText = plain->GetComponent<AnimatedTextEffectController>();
    EXPECT_TRUE(plain->activeSelf());
    EXPECT_FALSE(plainText->isAnimating());
    EXPECT_EQ(plainText->label()->text, "");

    // The first clone is still active, so this request takes the second one and its label starts
    // out unused.
    GameObject* coinsFx = Request(pool, EffectType::CoinsEarnedText, nullptr, "+25");
    auto* text = coinsFx->GetComponent<AnimatedTextEffectController>();
    EXPECT_EQ(text->label()->text, "+25");
    EXPECT_TRUE(text->isAnimating());
    // Long enough for the animation to finish and for the controller to switch the object off,
    // which is what makes the clone free again.
    Simulate(1.5f);
    EXPECT_FALSE(coinsFx->activeSelf());  // it went back by itself
}

TEST_F(EffectsManagerTest, ATextTemplateWithAnotherComponentAheadOfItsControllerStillGetsItsText) {
    // Owned by this test, so it has to stay in scope as long as the pool may clone from it.
    auto spend = GameObject::CreateTemplate("SpendMoneyOnItem");
    spend->AddComponent<Marker>();
    spend->AddComponent<AnimatedTextEffectController>();
    GameObject::Create("Label", spend->transform())->AddComponent<WorldText>();
    // Set up by hand because MakePool registers only the fixture's two types; the order of off,
    // fill in, on is the same.
    GameObject* g = GameObject::Create("EffectsManager");
    g->SetActive(false);
    auto* pool = g->AddComponent<EffectsManager>();
    pool->effectPerType = 1;
    pool->effectModels = {{EffectType::SpendMoneyOnItem, spend.get(), {}}};
    g->SetActive(true);

    const EffectModel& record = pool->spawned(EffectType::SpendMoneyOnItem).at(0);
    // For a text type the record must hold the text controller even though Marker comes first.
    // Taking the first component, as for a plain effect, would leave the pool with nothing to give
    // the text to.
    EXPECT_NE(dynamic_cast<AnimatedTextEffectController*>(record.effectController.get()), nullptr);
    GameObject* fx = Request(pool, EffectType::SpendMoneyOnItem, nullptr, "-40");
    ASSERT_NE(fx, nullptr);
    auto* text = fx->GetComponent<AnimatedTextEffectController>();
    EXPECT_EQ(text->label()->text, "-40");
    EXPECT_TRUE(text->isAnimating());
}

}  // namespace
}  // namespace pulpline::test
