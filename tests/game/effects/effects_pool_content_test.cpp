// The scene's effects pool: every type the game requests is there, and every effect switches itself
// off once it has played, so a clone serves burst after burst without the pool growing.
#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/render/particle_system.h"
#include "game/content/effects_pool_builder.h"
#include "game/effects/effects_manager.h"
#include "game/elements/fruit_particle_effect.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Runs the real pool from BuildEffectsPool in a bare Runtime, one frame at a time. This test takes
// all three clones of each type, lets six seconds pass and checks that every clone is off and no
// list has grown. The second round repeats this with the returned clones, so an effect that plays
// only once or never switches off fails. The other test looks at the particles themselves,
// counting confetti and tracking how high a firework climbs.
TEST(EffectsPoolContent, EveryEffectPlaysAndReturnsToThePool) {
    Runtime rt;
    rt.Frame(1.0f / 60);
    EffectsManager* pool = BuildEffectsPool();
    ASSERT_EQ(EffectsManager::instance(), pool);
    const EffectType types[] = {EffectType::FruitSplash,     EffectType::Confetti,
                                EffectType::TNTExplosion,    EffectType::Firework,
                                EffectType::CoinsEarnedText, EffectType::SpendMoneyOnItem};
    for (int round = 0; round < 2; ++round) {
        for (EffectType type : types) {
            SCOPED_TRACE(std::string(ToString(type)));
            ASSERT_EQ(pool->spawned(type).size(), 3u);
            for (int i = 0; i < 3; ++i) {
                GameObject* fx =
                    pool->RequestEffect(type, {float(i), 0, 2}, {}, nullptr, "+3", -1.0f, nullptr);
                ASSERT_NE(fx, nullptr);
                if (auto* juice = fx->GetComponent<FruitParticleEffect>())
                    juice->ChangeParticleSystemsColor(Color::Rgb(250, 120, 40));
            }
        }
        for (int f = 0; f < 60 * 6; ++f) rt.Frame(1.0f / 60);
        for (EffectType type : types) {
            SCOPED_TRACE(std::string(ToString(type)));
            EXPECT_EQ(pool->spawned(type).size(), 3u);  // nothing had to grow
            for (const EffectModel& m : pool->spawned(type)) EXPECT_FALSE(m.obj->activeSelf());
        }
    }
}

TEST(EffectsPoolContent, ParticleEffectsEmitWhenRequested) {
    Runtime rt;
    rt.Frame(1.0f / 60);
    EffectsManager* pool = BuildEffectsPool();
    GameObject* confetti = pool->RequestEffect(EffectType::Confetti, {}, {}, nullptr, "", -1.0f, nullptr);
    // Emission happens as frames run, so the particles can be counted only after this one.
    rt.Frame(1.0f / 60);
    int live = 0;
    for (ParticleSystem* ps : confetti->GetComponentsInChildren<ParticleSystem>())
        live += ps->particleCount();
    // Summed over every particle system in the effect, so the burst may be split among them.
    EXPECT_GT(live, 60);
    // A firework's shell opens high above its spot.
    GameObject* firework =
        pool->RequestEffect(EffectType::Firework, {0, 0, 0}, {}, nullptr, "", -1.0f, nullptr);
    // The firework is requested at height 0, so the peak found is also the height above its spot.
    float highest = 0.0f;
    // Covers one second. The maximum is kept across frames because particles move and disappear,
    // and a single look at the end could miss the peak.
    for (int f = 0; f < 60; ++f) {
        rt.Frame(1.0f / 60);
        for (ParticleSystem* ps : firework->GetComponentsInChildren<ParticleSystem>())
            for (int i = 0; i < ps->particleCount(); ++i)
                highest = std::max(highest, ps->particlePosition(i).y);
    }
    EXPECT_GT(highest, 4.0f);
}

}  // namespace
}  // namespace pulpline::test
