// Effect controllers: the near-interactable level to rate and size, the smoke fade and its restore on
// activation, the coin burst cap, and the equipped-item recolour keeping each emitter's alpha.
#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/render/particle_system.h"
#include "game/effects/equiped_item_fx_controller.h"
#include "game/effects/fx_coin_controller.h"
#include "game/effects/fx_near_interactable_controller.h"
#include "game/effects/fx_smoke_controller.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Checks that effect controllers turn a level, a time or a colour into emitter settings. Emitter
// builds the particle system on an inactive object, the test adds a controller, and switching the
// object on lets the controller pick up its emitters and starting values. The recolour test
// differs: its object is already on, and the emitters are gathered by the first call. After that
// the tests call the controller and read the result straight from the particle systems, which are
// the state both sides share.
class EffectControllersTest : public RuntimeTest {
  protected:
    // An inactive effect object with an emitter, so a controller added next finds it on creation.
    ParticleSystem* Emitter(const char* name, float rate, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        // A child stays switched on itself, since its inactive parent already keeps it from
        // running. Switching the parent on is then enough to start both.
        if (!parent) g->SetActive(false);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->emission.rateOverTime = rate;
        // Differs from the sizes the near-interactable test expects, so a size the controller
        // failed to set shows up there.
        ps->startSize = 0.2f;
        return ps;
    }
};

// The level is clamped to 0..1 and then blends linearly between the minimum and maximum, for rate
// and size alike.
TEST_F(EffectControllersTest, NearInteractableStartsLargestThenFollowsTheClampedLevel) {
    ParticleSystem* ps = Emitter("Glow", 7.0f);
    auto* fx = ps->gameObject()->AddComponent<FXNearInteractableController>();
    ps->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(ps->startSize.constant, 2.0f);              // maxFXScale
    EXPECT_FLOAT_EQ(ps->emission.rateOverTime.constant, 7.0f);  // the scene's rate, until a level comes

    struct Case {
        float level, rate, size;
    };
    // With the default bounds of 1 and 2, level 0.5 gives 1 + 0.5 * (2 - 1) = 1.5, while -3 counts
    // as 0 and gives 1, and 7 counts as 1 and gives 2.
    for (Case c : {Case{0.5f, 1.5f, 1.5f}, Case{-3.0f, 1.0f, 1.0f}, Case{7.0f, 2.0f, 2.0f},
                   Case{0.0f, 1.0f, 1.0f}, Case{1.0f, 2.0f, 2.0f}}) {
        fx->UpdateFXRate(c.level);
        EXPECT_FLOAT_EQ(ps->emission.rateOverTime.constant, c.rate) << c.level;
        EXPECT_EQ(ps->emission.rateOverTime.mode, MinMaxCurve::Mode::Constant);
        EXPECT_FLOAT_EQ(ps->startSize.constant, c.size) << c.level;
    }

    // New bounds on a running controller take effect at the next UpdateFXRate.
    fx->minRateOverTime = 10.0f;
    fx->maxRateOverTime = 20.0f;
    fx->minFXScale = 0.5f;
    fx->maxFXScale = 0.1f;  // a size that shrinks with the level works as well
    fx->UpdateFXRate(0.25f);
    // 10 + 0.25 * (20 - 10) = 12.5 for the rate, and 0.5 + 0.25 * (0.1 - 0.5) = 0.4 for the size.
    EXPECT_FLOAT_EQ(ps->emission.rateOverTime.constant, 12.5f);
    EXPECT_FLOAT_EQ(ps->startSize.constant, 0.4f);
}

TEST_F(EffectControllersTest, SmokeFadesEveryEmitterAndActivationRestoresTheBaseRates) {
    ParticleSystem* own = Emitter("Smoke", 8.0f);
    ParticleSystem* child = Emitter("Puff", 4.0f, own->transform());
    GameObject* hidden = GameObject::Create("Hidden", own->transform());
    // This object stays off even when its parent is switched on, so its emitter is found only if
    // the search includes inactive children.
    hidden->SetActive(false);
    ParticleSystem* inactive = hidden->AddComponent<ParticleSystem>();
    inactive->emission.rateOverTime = 2.0f;
    auto* smoke = own->gameObject()->AddComponent<FXSmokeController>();
    own->gameObject()->SetActive(true);
    ASSERT_EQ(smoke->emitters().size(), 3u);
    // The rates are stored in the same order as the emitters: the object's own first, then its
    // children in order.
    EXPECT_EQ(smoke->baseRates(), (std::vector<float>{8.0f, 4.0f, 2.0f}));

    auto rates = [&] {
        return std::vector<float>{own->emission.rateOverTime.constant, child->emission.rateOverTime.constant,
                                  inactive->emission.rateOverTime.constant};
    };
    struct Case {
        float t;
        bool inverse;
        std::vector<float> want;
    };
    // Each rate is the base rate times t, or times 1 - t when inverse, with t clamped to 0..1. For
    // t 0.25 the base 8 gives 2, or 6 when inverse. The cases run on one controller in sequence:
    // after the zeros, t 5 must bring back 8, 4 and 2, which works only if the base rates are
    // scaled and not the current ones.
    for (const Case& c :
         {Case{0.25f, false, {2, 1, 0.5f}}, Case{0.25f, true, {6, 3, 1.5f}}, Case{1.0f, true, {0, 0, 0}},
          Case{-2.0f, false, {0, 0, 0}}, Case{5.0f, false, {8, 4, 2}}, Case{-2.0f, true, {8, 4, 2}}}) {
        smoke->UpdateFX(c.t, c.inverse);
        const std::vector<float> got = rates();
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.want[i]) << "t " << c.t << " inverse " << c.inverse << " emitter " << i;
    }

    smoke->UpdateFX(1.0f, true);  // faded out
    // Activation is what restores the rates, so the object has to go off before it can be switched
    // on again.
    own->gameObject()->SetActive(false);
    own->gameObject()->SetActive(true);
    EXPECT_EQ(rates(), (std::vector<float>{8, 4, 2}));

    // Only a change made by UpdateFX is undone: a second activation leaves the rates alone.
    own->emission.rateOverTime = 30.0f;
    own->gameObject()->SetActive(false);
    own->gameObject()->SetActive(true);
    // The base rate is 8, so a second restore would show here.
    EXPECT_FLOAT_EQ(own->emission.rateOverTime.constant, 30.0f);
}

// The count comes from the first burst alone, limited to 3, and is 0 when there are no bursts. In
// the third case the bursts of 2 and 50 give 2; adding them up would have reached the cap.
TEST_F(EffectControllersTest, CoinBurstCountIsCappedAtThree) {
    struct Case {
        std::vector<ParticleBurst> bursts;
        float want;
    };
    for (const Case& c :
         {Case{{ParticleBurst{0.0f, 10.0f}}, 3.0f}, Case{{ParticleBurst{0.0f, 2.0f}}, 2.0f},
          Case{{ParticleBurst{0.0f, 2.0f}, ParticleBurst{0.1f, 50.0f}}, 2.0f}, Case{{}, 0.0f}}) {
        ParticleSystem* ps = Emitter("Coins", 0.0f);
        ps->emission.SetBursts(c.bursts);
        auto* coin = ps->gameObject()->AddComponent<FXCoinController>();
        coin->collisionEvents.push_back({});  // a stale list from the template is emptied on creation
        ps->gameObject()->SetActive(true);
        EXPECT_FLOAT_EQ(coin->currentParticleCount, c.want) << c.bursts.size();
        EXPECT_EQ(coin->fxPS.get(), ps);
        EXPECT_TRUE(coin->collisionEvents.empty());
        EXPECT_TRUE(coin->useCollisions);
    }
}

// Red, green and blue come from the new colour, while alpha stays what each emitter had.
TEST_F(EffectControllersTest, EquippedItemRecolourKeepsEachEmittersAlpha) {
    ParticleSystem* own = Emitter("Aura", 0.0f);
    ParticleSystem* child = Emitter("Sparks", 0.0f, own->transform());
    own->startColor = Color{1, 1, 1, 0.5f};
    // Two different alphas show which one is kept: the second colour's 0.8, not the first's 0.1.
    child->startColor = MinMaxGradient(Color{0, 0, 0, 0.1f}, Color{1, 0, 0, 0.8f});
    own->gameObject()->SetActive(true);
    auto* fx = own->gameObject()->AddComponent<EquipedItemFXController>();

    fx->SetParticleColors(Color{0.2f, 0.4f, 0.6f, 1.0f});  // gathers both emitters on first use
    ASSERT_EQ(fx->particleSystems.size(), 2u);
    EXPECT_EQ(own->startColor.mode, MinMaxGradient::Mode::Color);
    EXPECT_EQ(own->startColor.color, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    // The two-colour gradient is replaced by a single colour, so the emitter no longer picks
    // between two.
    EXPECT_EQ(child->startColor.mode, MinMaxGradient::Mode::Color);
    EXPECT_EQ(child->startColor.color, (Color{0.2f, 0.4f, 0.6f, 0.8f}));

    // A list set with the scene is used as it is.
    fx->particleSystems = {Ref<ParticleSystem>(child)};
    // The alpha of 0 passed in is ignored and the child keeps 0.8. The parent's emitter is not in
    // the list any more, so it keeps the colour from the first call.
    fx->SetParticleColors(Color{1, 0, 0, 0});
    EXPECT_EQ(child->startColor.color, (Color{1, 0, 0, 0.8f}));
    EXPECT_EQ(own->startColor.color, (Color{0.2f, 0.4f, 0.6f, 0.5f}));

    // Nothing to recolour: no effect.
    auto* bare = GameObject::Create("Bare")->AddComponent<EquipedItemFXController>();
    // The search finds no emitter on this object, so the list stays empty and the call must simply
    // return.
    bare->SetParticleColors(Color{1, 0, 0, 1});
    EXPECT_TRUE(bare->particleSystems.empty());
}

}  // namespace
}  // namespace pulpline::test
