// SweatDripController: the drip level mapped onto the emitter's rate (0 fastest, 1 slowest, clamped),
// a level that is not a number, and a character without an emitter.
#include "game/player/sweat_drip_controller.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/object/game_object.h"
#include "engine/render/particle_system.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

class SweatDripTest : public RuntimeTest {
  protected:
    SweatDripController* Make(float minEmission, float maxEmission, bool withEmitter = true) {
        GameObject* g = GameObject::Create("Sweat");
        if (withEmitter) emitter = g->AddComponent<ParticleSystem>();
        auto* c = g->AddComponent<SweatDripController>();
        c->minEmission = minEmission;
        c->maxEmission = maxEmission;
        Step();
        return c;
    }
    float rate() const { return emitter->emission.rateOverTime.constant; }

    ParticleSystem* emitter = nullptr;
};

TEST_F(SweatDripTest, ZeroDripsFastestOneSlowestAndLevelsAreClamped) {
    SweatDripController* c = Make(2, 10);
    struct Row {
        float dripAmount, rate;
    };
    const Row rows[] = {{0, 10}, {1, 2}, {0.5f, 6}, {0.25f, 8}, {2, 2}, {-1, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dripAmount);
        c->UpdateDripAmount(row.dripAmount);
        EXPECT_FLOAT_EQ(rate(), row.rate);
        EXPECT_EQ(emitter->emission.rateOverTime.mode, MinMaxCurve::Mode::Constant);
    }
    c->UpdateDripAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(rate(), 10) << "not a level: the rate stays";
}

TEST_F(SweatDripTest, WithoutAnEmitterNothingHappens) {
    SweatDripController* c = Make(2, 10, false);
    c->UpdateDripAmount(0.5f);  // no crash, nothing to set
    SUCCEED();
}

}  // namespace
}  // namespace pulpline::test
