// ParticleSystem: emission by rate and bursts, lifetimes, capacity, shapes, colours, gravity, stop and
// the stop action that returns a pooled effect, and reproducible runs.
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/random/random.h"
#include "engine/render/particle_system.h"
#include "tests/support/recorder.h"

namespace pulpline {
namespace {

class ParticleSystemTest : public test::RuntimeTest {
  protected:
    // A system with no emission of its own, to be configured by each test; created inactive so
    // playOnAwake starts it only when the test activates it.
    ParticleSystem* Make(const std::string& name = "Fx", Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->SetActive(false);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->emission.rateOverTime = 0.0f;
        ps->startLifetime = 10.0f;
        return ps;
    }
    static constexpr float kDt = 0.02f;
};

TEST_F(ParticleSystemTest, BurstsFireOnceAtTheirTimeAndRateEmitsPerSecond) {
    ParticleSystem* ps = Make();
    ps->duration = 2.0f;
    ps->emission.SetBurst(0, ParticleBurst{0.0f, 12.0f});
    ps->emission.SetBurst(1, ParticleBurst{0.5f, 5.0f});
    ps->emission.SetBurst(5, ParticleBurst{});  // beyond the end: ignored
    ASSERT_EQ(ps->emission.burstCount(), 2);
    EXPECT_FLOAT_EQ(ps->emission.GetBurst(1).count.constant, 5.0f);
    ps->emission.rateOverTime = 10.0f;
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);  // nothing until the first update
    const float dt = 1.0f / 64;         // exact in binary, so the clock lands on 0.5 and 2
    Step(1, dt);
    EXPECT_EQ(ps->particleCount(), 12);
    Step(31, dt);  // t = 0.5: the second burst, plus 5 from the rate
    EXPECT_EQ(ps->particleCount(), 12 + 5 + 5);
    Step(96, dt);  // t = 2: the cycle ends, emission stops
    EXPECT_EQ(ps->particleCount(), 12 + 5 + 20);
    EXPECT_FALSE(ps->isEmitting());
    Step(64, dt);
    EXPECT_EQ(ps->particleCount(), 37);  // no more without loop; they live 10 s
}

TEST_F(ParticleSystemTest, LoopingSystemRefiresItsBurstsEveryCycle) {
    ParticleSystem* ps = Make();
    ps->loop = true;
    ps->duration = 0.5f;
    ps->startLifetime = 0.3f;
    ps->emission.SetBursts({ParticleBurst{0.1f, 4.0f}});
    ps->gameObject()->SetActive(true);
    int highest = 0, bursts = 0, last = 0;
    for (int i = 0; i < 100; ++i) {  // 2 seconds: four cycles
        Step(1, kDt);
        if (ps->particleCount() > last) ++bursts;
        last = ps->particleCount();
        highest = std::max(highest, last);
    }
    EXPECT_EQ(bursts, 4);
    EXPECT_EQ(highest, 4);  // each burst dies before the next one
    EXPECT_TRUE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, CapacityCapsBirthsAndDeathsFreeSlots) {
    ParticleSystem* ps = Make();
    ps->maxParticles = 8;
    ps->startLifetime = 0.1f;
    ps->emission.SetBursts({ParticleBurst{0.0f, 20.0f}});
    ps->gameObject()->SetActive(true);
    Step(1, kDt);
    EXPECT_EQ(ps->particleCount(), 8);
    Step(6, kDt);  // past their lifetime
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->maxParticles = 5;  // a new capacity applies to the next births, keeping the live ones
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleSystemTest, StartValuesComeFromTheirRangesAndRepeatWithTheSeed) {
    const Color a{1, 0, 0, 1}, b{0, 0, 1, 0.5f};
    auto run = [&](uint64_t seed) {
        Random::InitState(seed);
        ParticleSystem* ps = Make();
        ps->startColor = MinMaxGradient(a, b);
        ps->startSize = MinMaxCurve(0.5f, 1.5f);
        ps->startSpeed = MinMaxCurve(1.0f, 2.0f);
        ps->shape.shapeType = ParticleShapeType::Sphere;
        ps->emission.SetBursts({ParticleBurst{0.0f, 50.0f}});
        ps->gameObject()->SetActive(true);
        Step(1, kDt);
        std::vector<float> out;
        for (int i = 0; i < ps->particleCount(); ++i) {
            const Color c = ps->particleColor(i);
            EXPECT_GE(c.r, 0.0f);
            EXPECT_LE(c.r, 1.0f);
            EXPECT_NEAR(c.r + c.b, 1.0f, 1e-4f);  // a blend of the two ends
            EXPECT_GE(ps->particleSize(i), 0.5f);
            EXPECT_LE(ps->particleSize(i), 1.5f);
            out.push_back(ps->particlePosition(i).x);
        }
        ps->gameObject()->SetActive(false);
        return out;
    };
    const auto first = run(7), again = run(7), other = run(8);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(ParticleSystemTest, ShapesOpenUpwardsAndScaleWithTheEmitter) {
    ParticleSystem* ps = Make();
    ps->shape.shapeType = ParticleShapeType::Hemisphere;
    ps->shape.radius = 0.5f;
    ps->startSpeed = 2.0f;
    ps->emission.SetBursts({ParticleBurst{0.0f, 100.0f}});
    ps->transform()->SetPosition({3, 1, 0});
    ps->transform()->SetLocalScale({2, 2, 2});
    ps->gameObject()->SetActive(true);
    Step(1, kDt);
    ASSERT_EQ(ps->particleCount(), 100);
    for (int i = 0; i < ps->particleCount(); ++i) {
        EXPECT_GE(ps->particleVelocity(i).y, 0.0f);
        EXPECT_NEAR(ps->particleVelocity(i).magnitude(), 4.0f, 1e-3f);  // speed x scale
        // Born within radius x scale of the emitter (plus one step of travel).
        EXPECT_LE((ps->particlePosition(i) - Vector3{3, 1, 0}).magnitude(), 1.0f + 4.0f * kDt + 1e-3f);
    }

    ParticleSystem* cone = Make("Cone");
    cone->shape.shapeType = ParticleShapeType::Cone;
    cone->shape.radius = 0.0f;
    cone->shape.angle = 30.0f;
    cone->emission.SetBursts({ParticleBurst{0.0f, 100.0f}});
    cone->transform()->SetEulerAngles({0, 0, 90});  // tipped over: the axis now points along -x
    cone->gameObject()->SetActive(true);
    Step(1, kDt);
    for (int i = 0; i < cone->particleCount(); ++i) {
        const Vector3 dir = cone->particleVelocity(i).normalized();
        EXPECT_GE(Vector3::Dot(dir, cone->transform()->up()), std::cos(30.0f * Mathf::Deg2Rad) - 1e-4f);
    }
}

TEST_F(ParticleSystemTest, GravityAndOverLifetimeFades) {
    ParticleSystem* ps = Make();
    ps->startSpeed = 0.0f;
    ps->shape.enabled = false;
    ps->gravityModifier = 1.0f;
    ps->startLifetime = 2.0f;
    ps->endSizeMultiplier = 0.0f;
    ps->endAlphaMultiplier = 0.0f;
    ps->startSize = 1.0f;
    ps->emission.SetBursts({ParticleBurst{0.0f, 1.0f}});
    ps->gameObject()->SetActive(true);
    Step(1, kDt);
    Step(50, kDt);  // one second of fall
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_NEAR(ps->particlePosition(0).y, -0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(ps->particleSize(0), 0.5f, 1e-3f);
    EXPECT_NEAR(ps->particleColor(0).a, 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndClearRemovesParticles) {
    ParticleSystem* ps = Make();
    ps->loop = true;
    ps->emission.rateOverTime = 50.0f;
    ps->gameObject()->SetActive(true);
    Step(10, kDt);
    const int n = ps->particleCount();
    EXPECT_GT(n, 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    Step(10, kDt);
    EXPECT_EQ(ps->particleCount(), n);  // no births, the live ones carry on
    EXPECT_TRUE(ps->IsAlive());
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    Step(1, kDt);
    EXPECT_EQ(ps->particleCount(), 1);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, DisableStopActionWaitsForChildrenAndPoolReuseStartsClean) {
    ParticleSystem* root = Make("Splash");
    root->stopAction = ParticleStopAction::Disable;
    root->duration = 0.1f;
    root->startLifetime = 0.2f;
    root->emission.SetBursts({ParticleBurst{0.0f, 5.0f}});
    ParticleSystem* child = Make("Drops", root->transform());
    child->gameObject()->SetActive(true);  // active under an inactive parent
    child->duration = 0.1f;
    child->startLifetime = 0.6f;
    child->emission.SetBursts({ParticleBurst{0.0f, 5.0f}});

    root->gameObject()->SetActive(true);
    Step(1, kDt);
    EXPECT_EQ(root->particleCount(), 5);
    EXPECT_EQ(child->particleCount(), 5);
    Step(15, kDt);  // 0.32 s: the root's own particles are gone, the child's still fly
    EXPECT_EQ(root->particleCount(), 0);
    EXPECT_TRUE(root->gameObject()->activeSelf());
    Step(20, kDt);  // 0.72 s: all done
    EXPECT_FALSE(root->gameObject()->activeSelf());

    // Taken again from the pool: plays from the start, once.
    root->gameObject()->SetActive(true);
    EXPECT_EQ(root->particleCount(), 0);
    Step(1, kDt);
    EXPECT_EQ(root->particleCount(), 5);
    EXPECT_EQ(child->particleCount(), 5);
}

TEST_F(ParticleSystemTest, RendererBoundsHoldTheParticles) {
    ParticleSystem* ps = Make();
    auto* r = ps->gameObject()->AddComponent<ParticleSystemRenderer>();
    EXPECT_EQ(r->system(), ps);
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->startSize = 0.4f;
    ps->emission.SetBursts({ParticleBurst{0.0f, 30.0f}});
    ps->gameObject()->SetActive(true);
    Step(3, kDt);
    const RenderBounds b = r->bounds();
    for (int i = 0; i < ps->particleCount(); ++i) EXPECT_TRUE(b.Contains(ps->particlePosition(i)));
    EXPECT_GE(b.extents.x, 0.2f);
}

}  // namespace
}  // namespace pulpline
