// Fruit squeezing: the gates, the rate, accumulation and progress, the burst threshold, the look
// written at each step, the burst (effect, explosion, splash, return to the pool), the gift, and the two
// mended faults (no second burst from the pool, no shake random walk).
#include "game/elements/fruit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/object/transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/elements/fruit_pool.h"
#include "game/elements/splash.h"
#include "game/elements/splash_pool.h"
#include "tests/game/elements/elements_scene.h"

namespace pulpline::test {
namespace {

std::vector<int32_t> Touched(int n) {
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i) ids.push_back(1000 + i);
    return ids;
}

class FruitTest : public ElementsSceneTest {
  protected:
    // A fruit handed out and placed as a level would, after its first frame.
    Fruit* Place(FruitType type, Vector3 position = {}, float scale = 1.0f) {
        Fruit* f = elements().RequestFruitFromPool(type);
        f->InitFruit(position, {0, 0, 0}, scale, {});
        Step();
        return f;
    }
    // One squeeze step with a chosen frame time.
    void Squeeze(Fruit* f, float dt, float strain = 1.0f, int touched = -1) {
        rt.time().deltaTime = dt;
        f->SqueezeFruit(Touched(touched < 0 ? f->countOfCollidersToSqueeze : touched), strain);
    }
    SkinnedMeshRenderer* Skin(Fruit* f) {
        return f->meshHolderTr->gameObject()->GetComponent<SkinnedMeshRenderer>();
    }
    std::vector<Splash*> ShownSplashes(SplashType type) {
        std::vector<Splash*> out;
        for (const SplashModel& m : *elements().splashPool->spawned(type))
            if (m.splash->gameObject()->activeSelf()) out.push_back(m.splash.get());
        return out;
    }
    int CountRoots(const std::string& name) {
        int n = 0;
        Scene& scene = rt.scenes().activeScene();
        for (size_t i = 0; i < scene.rootCount(); ++i) n += scene.root(i)->name() == name;
        return n;
    }
    void SqueezeUntilBurst(Fruit* f) {
        for (int i = 0; i < 1000 && !f->hasBurst() && f->gameObject()->activeSelf(); ++i)
            Squeeze(f, 0.05f, 0.0f);
    }
};

TEST_F(FruitTest, PlacingSetsThePoseAndRemembersTheScale) {
    Fruit* f = elements().RequestFruitFromPool(FruitType::Kiwi);
    f->InitFruit({1, 0, -2}, {0, 45, 0}, 1.3f, {});
    EXPECT_TRUE(Approximately(f->transform()->position(), {1, 0, -2}));
    EXPECT_TRUE(Approximately(f->transform()->localRotation(), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(Approximately(f->transform()->localScale(), {1.3f, 1.3f, 1.3f}));
    EXPECT_FLOAT_EQ(f->scale(), 1.3f);
    EXPECT_FALSE(f->levelController());
}

TEST_F(FruitTest, RefusedStepsChangeNothing) {
    Fruit* f = elements().RequestFruitFromPool(FruitType::Orange);
    f->InitFruit({}, {}, 1.0f, {});
    const int tasks = rt.scheduler().runningCount();
    Squeeze(f, 0.1f);  // before its first frame: no renderer yet
    EXPECT_FALSE(f->partsFound());
    Step();
    ASSERT_TRUE(f->partsFound());
    const Vector3 mesh = f->meshHolderTr->position();
    f->countOfCollidersToSqueeze = 9;
    Squeeze(f, 0.1f, 0.0f, 8);
    EXPECT_FLOAT_EQ(f->squeezeTime(), 0.0f);
    EXPECT_EQ(f->collider->localScale(), Vector3::one());
    EXPECT_FLOAT_EQ(Skin(f)->GetBlendShapeWeight(0), f->normalShapeKeyValue);
    EXPECT_EQ(f->meshHolderTr->position(), mesh);
    EXPECT_EQ(rt.scheduler().runningCount(), tasks);  // not even a shake
    Squeeze(f, 0.1f, 0.0f, 9);
    EXPECT_GT(f->squeezeTime(), 0.0f);
}

TEST_F(FruitTest, RateGrowsWithTheRopesStretch) {
    struct Row {
        float strain, minMul, maxMul, rate;
    };
    const Row rows[] = {{1.5f, 1, 2, 1.0f}, {1.0f, 1, 2, 1.0f},  {0.5f, 1, 2, 1.5f},
                        {0.0f, 1, 2, 2.0f}, {-1.0f, 1, 2, 2.0f}, {0.25f, 0.5f, 3, 2.375f}};
    Fruit* f = Place(FruitType::Orange);
    f->squeezeDuration = 100.0f;
    float expected = 0.0f;
    for (const Row& r : rows) {
        f->squeezeDurationMinMultiplier = r.minMul;
        f->squeezeDurationMaxMultiplier = r.maxMul;
        Squeeze(f, 0.1f, r.strain);
        expected += 0.1f * r.rate;  // it accumulates, never resets
        EXPECT_NEAR(f->squeezeTime(), expected, 1e-5f) << "strain " << r.strain;
    }
    EXPECT_NEAR(f->squeezeProgress(), expected / 100.0f, 1e-6f);
}

TEST_F(FruitTest, EachStepWritesScaleBlendShapeAndColourAtItsProgress) {
    Fruit* f = Place(FruitType::Watermalon);
    f->squeezeDuration = 2.0f;
    f->squeezedScale = 0.6f;
    f->squeezeShapeKeyValue = 80.0f;
    f->normalTargetColor = {0.2f, 0.6f, 0.2f, 1.0f};
    f->squeezeTargetColor = {1.0f, 0.2f, 0.4f, 0.5f};
    const auto* templateSkin = ElementTemplates::Get()
                                   .fruit(FruitType::Watermalon)
                                   .GetComponentInChildren<SkinnedMeshRenderer>(true);
    const Color shared = templateSkin->sharedMaterial->GetColor("_BaseColor");
    for (float t : {0.25f, 0.5f}) {
        Squeeze(f, 0.5f);
        EXPECT_FLOAT_EQ(f->squeezeProgress(), t);
        EXPECT_TRUE(Approximately(f->collider->localScale(), Vector3::one() * (1.0f - 0.4f * t)));
        EXPECT_FLOAT_EQ(Skin(f)->GetBlendShapeWeight(0), 80.0f * t);  // from 0, not from the normal value
        const Color c = Skin(f)->material()->GetColor("_BaseColor");
        EXPECT_NEAR(c.r, 0.2f + 0.8f * t, 1e-5f);
        EXPECT_NEAR(c.g, 0.6f - 0.4f * t, 1e-5f);
        EXPECT_NEAR(c.a, 1.0f - 0.5f * t, 1e-5f);
    }
    // The renderer's own material instance changes, never the template's shared one.
    EXPECT_EQ(templateSkin->sharedMaterial->GetColor("_BaseColor"), shared);
    EXPECT_NE(Skin(f)->material(), templateSkin->sharedMaterial.get());
}

TEST_F(FruitTest, ExactlyTheThresholdDoesNotBurstTheNextRiseDoes) {
    Fruit* f = Place(FruitType::Lemon);
    f->squeezeDuration = 2.0f;
    Squeeze(f, 0.95f, 0.0f);  // rate 2: 1.9 s of squeeze time, progress exactly 0.95
    EXPECT_FLOAT_EQ(f->squeezeProgress(), 0.95f);
    EXPECT_FALSE(f->hasBurst());
    EXPECT_TRUE(f->gameObject()->activeSelf());
    EXPECT_EQ(ActiveEffects(EffectType::FruitSplash), 0);
    Squeeze(f, 0.01f, 0.0f);
    EXPECT_FALSE(f->gameObject()->activeSelf());
    EXPECT_EQ(ActiveEffects(EffectType::FruitSplash), 1);
}

TEST_F(FruitTest, ContinuousSqueezingBurstsAfterTheExpectedTime) {
    Fruit* f = Place(FruitType::Peach);
    f->squeezeDuration = 2.0f;
    int steps = 0;
    while (f->gameObject()->activeSelf() && steps < 500) {
        Squeeze(f, 1.0f / 60.0f, 0.5f);  // rate 1.5
        ++steps;
    }
    // The first step past 1.9 s of squeeze time: 77 steps of 0.025 s, about 1.28 s.
    EXPECT_NEAR(steps, 77, 1);
    // The visible squeeze stops where the burst came, about 0.95, never at 1.
    EXPECT_GT(f->squeezeProgress(), 0.95f);
    EXPECT_LT(f->squeezeProgress(), 0.97f);
}

TEST_F(FruitTest, BurstPlaysItsEffectsAndReturnsTheFruit) {
    Fruit* f = Place(FruitType::Orange, {2, 0, 3}, 1.5f);
    const Color juice = f->fruitSplashColor;
    const Vector3 e{2, f->splashEffect_Y_Offset, 3};
    SqueezeUntilBurst(f);

    // Back in the pool at once, its look restored; its squeeze time and ring scale are left as they were.
    EXPECT_FALSE(f->gameObject()->activeSelf());
    EXPECT_FALSE(f->hasBurst());
    EXPECT_EQ(f->transform()->localScale(), Vector3::one());
    EXPECT_FLOAT_EQ(Skin(f)->GetBlendShapeWeight(0), f->normalShapeKeyValue);
    EXPECT_EQ(Skin(f)->material()->GetColor("_BaseColor"), f->normalTargetColor);
    EXPECT_GT(f->squeezeTime(), 0.95f * f->squeezeDuration);
    EXPECT_LT(f->collider->localScale().x, 1.0f);

    // The juice effect at the effect point, scaled by the fruit's scale and tinted in its juice.
    ASSERT_EQ(ActiveEffects(EffectType::FruitSplash), 1);
    GameObject* effect = effects().spawned(EffectType::FruitSplash)[0].obj.get();
    EXPECT_TRUE(Approximately(effect->transform()->position(), e));
    EXPECT_TRUE(Approximately(effect->transform()->localScale(), Vector3::one() * 1.5f));
    std::vector<ParticleSystem*> emitters = effect->GetComponentsInChildren<ParticleSystem>();
    ASSERT_EQ(emitters.size(), 3u);
    for (ParticleSystem* ps : emitters) {
        EXPECT_EQ(ps->startColor.colorMin, juice);
        EXPECT_EQ(ps->startColor.colorMax, juice);
    }
    // One explosion there, and its debris flying.
    ASSERT_EQ(ActiveExplosions(), 1);
    EXPECT_EQ(CountRoots("OrangePiece(Clone)"), 10);

    // The juice splash follows 0.15 s later, on the floor under the fruit, in its colour and scale.
    Simulate(0.1f);
    EXPECT_TRUE(ShownSplashes(SplashType::FruitSplash).empty());
    Simulate(0.1f);
    std::vector<Splash*> shown = ShownSplashes(SplashType::FruitSplash);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Approximately(shown[0]->transform()->position(), {2, Splash::kFloorHeight, 3}));
    EXPECT_TRUE(Approximately(shown[0]->transform()->localScale(), Vector3::one() * 1.5f));
    EXPECT_EQ(shown[0]->GetSplashColor(), juice);
    // It stays: display time 0.
    Simulate(6.0f);
    EXPECT_EQ(ShownSplashes(SplashType::FruitSplash).size(), 1u);
}

TEST_F(FruitTest, AGiftOpensSpinsItsLidAndShowsThePopUp) {
    Fruit* gift = Place(FruitType::Gift, {0, 0, 1});
    ASSERT_TRUE(gift->isGift);
    Transform* lid = gift->giftLid.get();
    ASSERT_NE(lid, nullptr);
    SqueezeUntilBurst(gift);
    ASSERT_TRUE(gift->hasBurst());
    const float burstTime = gift->squeezeTime();

    // It stays where it is: confetti, no juice, no debris, no splash.
    EXPECT_TRUE(gift->gameObject()->activeSelf());
    EXPECT_EQ(ActiveEffects(EffectType::Confetti), 1);
    EXPECT_EQ(ActiveEffects(EffectType::FruitSplash), 0);
    EXPECT_EQ(ActiveExplosions(), 0);
    // Further steps are refused.
    Squeeze(gift, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(gift->squeezeTime(), burstTime);

    GameObject* popUp = MenuObjects().collectPopUp.get();
    Simulate(0.1f);
    EXPECT_FALSE(popUp->activeSelf());
    Simulate(0.1f);
    EXPECT_TRUE(popUp->activeSelf());

    // The lid slides open in about 1 / transitionSpeed seconds, ends exactly there, then spins about
    // its own forward axis.
    Simulate(1.0f / gift->transitionSpeed + 0.1f);
    EXPECT_TRUE(Approximately(lid->localPosition(), gift->gifOpenPos));
    const Quaternion before = lid->localRotation();
    const Vector3 axis = lid->forward();
    Simulate(0.25f);
    EXPECT_NEAR(Quaternion::Angle(before, lid->localRotation()), gift->rotationSpeed * 0.25f, 3.0f);
    EXPECT_TRUE(Approximately(lid->forward(), axis, 1e-3f));
    EXPECT_TRUE(Approximately(lid->localPosition(), gift->gifOpenPos));
    EXPECT_TRUE(gift->gameObject()->activeSelf());
}

// Mended fault: the rope's contact map can still list a burst fruit's collider holder, and the pool's
// lookup still finds the fruit; its squeeze steps must not burst it again out of sight.
TEST_F(FruitTest, ABurstFruitBackInItsPoolDoesNotBurstAgain) {
    Fruit* f = Place(FruitType::Kiwi, {1, 0, 1});
    SqueezeUntilBurst(f);
    ASSERT_FALSE(f->gameObject()->activeSelf());
    const int key = static_cast<int>(f->collider->gameObject()->GetInstanceID());
    ASSERT_EQ(elements().GetFruitComponentForID(key), f);
    const float time = f->squeezeTime();

    for (int i = 0; i < 5; ++i) {
        Step();
        Squeeze(elements().GetFruitComponentForID(key), 0.05f, 0.0f);
    }
    EXPECT_FLOAT_EQ(f->squeezeTime(), time);
    EXPECT_EQ(ActiveEffects(EffectType::FruitSplash), 1);
    EXPECT_EQ(ActiveExplosions(), 1);
    EXPECT_EQ(CountRoots("KiwiPiece(Clone)"), 10);
    Simulate(0.3f);
    EXPECT_EQ(ShownSplashes(SplashType::FruitSplash).size(), 1u);
}

// Mended fault: every shake of a squeeze jitters around where the mesh rested before the first one,
// instead of around wherever the earlier shakes had left it; and the shakes end with the fruit.
TEST_F(FruitTest, ShakesStayAroundTheMeshRestAndEndWithTheFruit) {
    Fruit* f = Place(FruitType::Pear, {-1, 0, 2});
    f->squeezeDuration = 100.0f;  // long enough not to burst here
    f->minShakeIntensity = 0.02f;
    f->maxShakeIntensity = 0.1f;
    const Vector3 rest = f->meshHolderTr->position();
    const int baseline = rt.scheduler().runningCount();
    const float bound = f->maxShakeIntensity * std::sqrt(3.0f) + 1e-4f;
    float farthest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Squeeze(f, 1.0f / 60.0f);
        farthest = std::max(farthest, Vector3::Distance(f->meshHolderTr->position(), rest));
        Step();
        farthest = std::max(farthest, Vector3::Distance(f->meshHolderTr->position(), rest));
    }
    EXPECT_LE(farthest, bound);
    EXPECT_GT(farthest, 0.0f);
    EXPECT_GE(rt.scheduler().runningCount(), baseline + 90);  // one shake per step, all still running

    f->squeezeDuration = 0.5f;  // now past 95 %: the next step bursts
    Squeeze(f, 1.0f / 60.0f);
    ASSERT_FALSE(f->gameObject()->activeSelf());
    Simulate(0.3f);  // the after-burst splash has run too
    EXPECT_EQ(rt.scheduler().runningCount(), baseline);
    EXPECT_TRUE(Approximately(f->meshHolderTr->position(), rest));
}

TEST_F(FruitTest, AFruitHandedOutAgainKeepsItsSqueezeTime) {
    Fruit* f = Place(FruitType::Blackberry);
    SqueezeUntilBurst(f);
    const float time = f->squeezeTime();
    // The first free clone of its type is this one again.
    ASSERT_EQ(Place(FruitType::Blackberry), f);
    EXPECT_FLOAT_EQ(f->squeezeTime(), time);
    Squeeze(f, 0.001f);
    EXPECT_FALSE(f->gameObject()->activeSelf());  // bursts at the first accepted step
}

}  // namespace
}  // namespace pulpline::test
