// The rope round a fruit's ring: it must wrap without slipping through, squeeze when pulled, hold at
// its length cap and follow the ring as it shrinks.
#include <gtest/gtest.h>

#include <tuple>

#include "rope_scenario.h"

namespace pulpline::test {
namespace {

TEST(RopeWrap, WalkedRoundAtThreeUnitsPerSecondWrapsTightWithoutPassingThrough) {
    WrapScenario scene;
    const WrapStats st = scene.Run({.speed = 3.0f});
    EXPECT_TRUE(st.finite);
    EXPECT_GE(st.maxTouched, 9) << "nine ring spheres touched in the same step";
    EXPECT_EQ(st.passThroughs, 0);
    EXPECT_LT(st.minStrain, 0.8f) << "pulled tight enough to squeeze";
    EXPECT_GE(st.minFreeHeight, scene.rope.settings().particleRadius - 1e-4f);
}

class RopeWrapSpeed : public ::testing::TestWithParam<float> {};

TEST_P(RopeWrapSpeed, NeverPassesThroughTheRing) {
    WrapScenario scene;
    const WrapStats st = scene.Run({.speed = GetParam()});
    EXPECT_TRUE(st.finite);
    EXPECT_EQ(st.passThroughs, 0);
    EXPECT_GE(st.maxTouched, 9);
    EXPECT_GE(st.touchedAtEnd, 9) << "still wrapped after pulling away";
}

INSTANTIATE_TEST_SUITE_P(Speeds, RopeWrapSpeed, ::testing::Values(1.0f, 5.0f));

// With the rest length capped during the wrap, pulling on would stretch the rope through the ring;
// the strain floor holds the character back instead.
TEST(RopeWrap, AtTheLengthCapTheStrainFloorHoldsTheCharacter) {
    for (float speed : {3.0f, 5.0f}) {
        SCOPED_TRACE(speed);
        WrapScenario scene;
        const WrapStats st = scene.Run({.speed = speed, .awaySeconds = 3.0f, .maxRest = 5.0f});
        const float floor = scene.rope.settings().strainFloor;
        EXPECT_GE(st.minStrain, floor);
        EXPECT_LT(st.minStrainAway, floor + 0.03f) << "the floor was actually reached";
        // Held at the floor, the character slides round where the rope lets it and the wrap's ends
        // move with it: at 5 units/s the sphere where the rope leaves the ring comes free.
        EXPECT_GE(st.touchedAtEnd, 8);
        EXPECT_EQ(st.passThroughs, 0);
        EXPECT_LE(st.maxSpeed, 10.0f);
        EXPECT_TRUE(st.finite);
    }
}

// The length cap reached while the character is still circling the ring, at three speeds and four
// turns of the ring's spheres: the strain floor holds the character at the floor, the character
// never goes into the fruit (its end of the rope stays as far out of every sphere as the rope
// itself), no particle slips inside the ring, and the fruit's record of touched spheres fills.
struct CapCase {
    float cap;
    int touched;  // spheres the game's record must reach
};
// At cap 4 the rope held at the floor is 4 / 0.6 = 6.6 long, 3.9 of which run from the spool to the
// ring: the rest wraps at most ~200 degrees of it, six or seven spheres (the seventh a graze).
constexpr CapCase kCaps[] = {{4.0f, 6}, {5.0f, 9}, {8.0f, 9}};

class RopeWrapCap : public ::testing::TestWithParam<std::tuple<int, float, int>> {};

TEST_P(RopeWrapCap, HoldsTheCharacterOutsideTheFruitAtTheFloor) {
    const auto [capIndex, speed, angle] = GetParam();
    const CapCase c = kCaps[capIndex];
    WrapScenario scene;
    const WrapRun run{.speed = speed,
                      .awaySeconds = 3.0f,
                      .maxRest = c.cap,
                      .ringAngle = static_cast<float>(angle) * Mathf::PI / 24.0f};  // a quarter of the gap
    const WrapStats st = scene.Run(run);
    const RopeSettings& settings = scene.rope.settings();
    EXPECT_TRUE(st.finite);
    if (c.cap < 8.0f) {
        EXPECT_GT(st.capReachedAt, 0.0f);
        EXPECT_LT(st.capReachedAt, run.turns) << "the cap is reached while still circling";
    }
    EXPECT_GE(st.minStrain, settings.strainFloor - 0.01f);
    EXPECT_GE(st.minCharacterGap, settings.particleRadius - 0.01f) << "the character went into a sphere";
    EXPECT_GT(st.minCharacterRadius, WrapScenario::kRingRadius) << "the character went into the ring";
    EXPECT_EQ(st.insideRing, 0);
    EXPECT_EQ(st.passThroughs, 0);
    EXPECT_GE(st.maxTouchedList, c.touched);
}

INSTANTIATE_TEST_SUITE_P(CapsSpeedsAngles, RopeWrapCap,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Values(1.0f, 3.0f, 5.0f),
                                            ::testing::Range(0, 4)));

TEST(RopeWrap, ShrinkingRingIsFollowedInward) {
    WrapScenario scene;
    float radiusBefore = 0.0f;
    const WrapRun run{.speed = 3.0f, .awaySeconds = 3.0f, .shrinkSeconds = 1.5f};
    const WrapStats st = scene.Run(run, [&](WrapScenario& s) {
        // The touch radius in the last step before the holder starts shrinking.
        if (s.holderScale == 1.0f) {
            float sum = 0.0f;
            int n = 0;
            for (const RopeContact& c : s.solver.contacts())
                if (c.distance < 0.01f && s.IsRing(c.collider)) {
                    const Vector3 p = s.rope.positions()[c.particle];
                    sum += std::sqrt(p.x * p.x + p.z * p.z);
                    ++n;
                }
            if (n) radiusBefore = sum / static_cast<float>(n);
        }
    });
    EXPECT_FLOAT_EQ(scene.holderScale, 0.6f);
    EXPECT_GE(st.touchedAtEnd, 9);
    EXPECT_EQ(st.passThroughs, 0);
    // Touching particles sit on the ring's outside: 0.6 * (0.6 + 0.12) + 0.06 = 0.49 once shrunk.
    EXPECT_GT(radiusBefore, 0.7f);
    EXPECT_LT(st.touchRadiusAtEnd, 0.55f);
}

}  // namespace
}  // namespace pulpline::test
