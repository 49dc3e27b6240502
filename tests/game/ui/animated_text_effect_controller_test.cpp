// Floating texts: no animation at the first activation, a text handed over while inactive plays at the
// next activation, the rise and fade, the flight into a target, and a template without a label.
#include "game/ui/animated_text_effect_controller.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kDt = 0.125f;  // exact in binary: a second is eight frames

class FloatingTextTest : public RuntimeTest {
  protected:
    FloatingTextTest() {
        Step(1, kDt);  // a steady frame time for the first step taken inside InitText
        holder = GameObject::Create("Pool");
    }
    // A pooled text effect: made active (its first activation), then switched off by the pool.
    AnimatedTextEffectController* MakeEffect(bool autoActivate = false) {
        GameObject* g = GameObject::Create("CoinsEarnedText", holder->transform());
        g->SetActive(false);
        auto* fx = g->AddComponent<AnimatedTextEffectController>();
        fx->autoActivate = autoActivate;
        GameObject* label = GameObject::Create("Label", g->transform());
        label->AddComponent<WorldText>()->color = Color{1, 0.8f, 0.2f, 0.6f};
        g->SetActive(true);
        g->SetActive(false);
        return fx;
    }

    GameObject* holder;
};

TEST_F(FloatingTextTest, FirstActivationNeverAnimatesLaterOnesDoWithAutoActivate) {
    AnimatedTextEffectController* fx = MakeEffect(true);
    EXPECT_FALSE(fx->isAnimating());  // the first activation was the pool's
    fx->gameObject()->SetActive(true);
    EXPECT_TRUE(fx->isAnimating());

    AnimatedTextEffectController* plain = MakeEffect(false);
    plain->gameObject()->SetActive(true);
    EXPECT_FALSE(plain->isAnimating());
}

TEST_F(FloatingTextTest, TextHandedOverWhileInactivePlaysAtTheNextActivation) {
    AnimatedTextEffectController* fx = MakeEffect();
    fx->InitText("+5", nullptr);
    EXPECT_EQ(fx->label()->text, "+5");
    EXPECT_FALSE(fx->isAnimating());
    Step(3, kDt);
    fx->gameObject()->SetActive(true);
    EXPECT_TRUE(fx->isAnimating());
    Step(10, kDt);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    fx->gameObject()->SetActive(true);  // played: the flag was cleared at the end
    EXPECT_FALSE(fx->isAnimating());
}

TEST_F(FloatingTextTest, RisesEightUnitsFadingAndShrinkingInOneSecond) {
    AnimatedTextEffectController* fx = MakeEffect();
    Transform* t = fx->transform();
    fx->gameObject()->SetActive(true);
    t->SetPosition({2, 1, 3});
    fx->InitText("+10", nullptr);  // the first step is taken at once
    EXPECT_NEAR(t->position().y, 2.0f, 1e-4f);
    Step(3, kDt);  // half a second in
    EXPECT_NEAR(t->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(fx->label()->color.a, 0.5f, 1e-4f);  // from alpha 1, not the label's own 0.6
    EXPECT_NEAR(t->localScale().x, 0.5f, 1e-4f);
    Step(4, kDt);
    EXPECT_NEAR(t->position().y, 9.0f, 1e-4f);
    EXPECT_NEAR(fx->label()->color.a, 0.0f, 1e-4f);
    EXPECT_TRUE(fx->gameObject()->activeSelf());
    Step(1, kDt);
    EXPECT_FALSE(fx->gameObject()->activeSelf());  // back to the pool, restored for its next use
    EXPECT_FLOAT_EQ(fx->label()->color.a, 1.0f);
    EXPECT_EQ(t->localScale(), Vector3::one());
}

TEST_F(FloatingTextTest, FlyingTextShrinksOnlyOnceCloseAndEndsAtTheTarget) {
    GameObject* target = GameObject::Create("CoinIcon");
    target->transform()->SetPosition({0.3f, 0, 0});
    AnimatedTextEffectController* near = MakeEffect();
    near->gameObject()->SetActive(true);
    near->InitText("+1", target->transform());
    // 0.175 away after the first move: squared 0.03, below 0.1, so it ends at the next frame.
    EXPECT_TRUE(near->gameObject()->activeSelf());
    EXPECT_EQ(near->transform()->localScale(), Vector3::one());  // the first pass tests 100: no shrink
    Step(1, kDt);
    EXPECT_FALSE(near->gameObject()->activeSelf());

    target->transform()->SetPosition({1.5f, 0, 0});
    AnimatedTextEffectController* far = MakeEffect();
    far->gameObject()->SetActive(true);
    far->InitText("+1", target->transform());
    EXPECT_EQ(far->transform()->localScale(), Vector3::one());
    Step(1, kDt);  // squared distance 1.89 from the first pass: now it shrinks
    EXPECT_LT(far->transform()->localScale().x, 1.0f);
    EXPECT_NEAR(far->transform()->position().x, 0.25f, 1e-4f);
    EXPECT_NEAR(far->label()->color.a, 0.6f, 1e-4f);  // no fade while flying
    Step(20, kDt);
    EXPECT_FALSE(far->gameObject()->activeSelf());
}

TEST_F(FloatingTextTest, TargetDestroyedMidFlightEndsTheAnimation) {
    GameObject* target = GameObject::Create("CoinIcon");
    target->transform()->SetPosition({5, 0, 0});
    AnimatedTextEffectController* fx = MakeEffect();
    fx->gameObject()->SetActive(true);
    fx->InitText("+1", target->transform());
    Step(1, kDt);
    DestroyImmediate(target);
    Step(2, kDt);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
}

TEST_F(FloatingTextTest, ANewTextRestartsTheAnimation) {
    AnimatedTextEffectController* fx = MakeEffect();
    fx->gameObject()->SetActive(true);
    fx->InitText("+1", nullptr);
    Step(4, kDt);
    fx->InitText("+2", nullptr);  // restarts from where it stands
    const float y = fx->transform()->position().y;
    Step(6, kDt);
    EXPECT_TRUE(fx->gameObject()->activeSelf());
    EXPECT_EQ(fx->label()->text, "+2");
    Step(2, kDt);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    EXPECT_GT(y, 4.0f);
}

TEST_F(FloatingTextTest, ATemplateWithoutALabelSwitchesItsHolderOff) {
    GameObject* g = GameObject::Create("Broken", holder->transform());
    g->SetActive(false);
    g->AddComponent<AnimatedTextEffectController>();
    g->SetActive(true);
    EXPECT_FALSE(holder->activeSelf());
}

}  // namespace
}  // namespace pulpline::test
