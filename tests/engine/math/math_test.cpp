/*
 * Checks the math helpers and the random generator against values worked out by hand. Most tests
 * are single calls, but SmoothDamp keeps its velocity in a variable of the caller's, and Random
 * has one shared state that a test must seed before it expects particular numbers. Exact
 * comparisons are used where a result must hit a bound or repeat, tolerances where rounding is
 * expected.
 */
#include <gtest/gtest.h>

#include "engine/math/gradient.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/random/random.h"

namespace pulpline::test {
namespace {

TEST(MathTest, ApproximatelyUsesTheRelativeRuleWithASubnormalFloor) {
    struct Row {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: half a unit is nothing at a million, while 2e-6 is
    // already too much at 1. Next to zero the relative part vanishes, so 1e-44 passes only through
    // the tiny fixed floor and 1e-30 does not.
    for (Row r : {Row{1.0f, 1.0f + 5e-7f, true}, Row{1.0f, 1.0f + 2e-6f, false}, Row{1e6f, 1e6f + 0.5f, true},
                  Row{0.0f, 1e-44f, true}, Row{0.0f, 1e-30f, false}, Row{-2.0f, 2.0f, false}})
        EXPECT_EQ(Mathf::Approximately(r.a, r.b), r.equal) << r.a << " vs " << r.b;
}

TEST(MathTest, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(2.5f, 2.0f), 0.5f);
    // A negative input wraps upwards, to 1.5, where a plain remainder would give -0.5.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 2.0f), 1.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(2.0f, 1.0f), 0.0f);
}

TEST(MathTest, SmoothDampArrivesWithoutOvershoot) {
    Vector3 v{}, p{0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        // `v` carries the speed from one call to the next and must not be reset between them. 300
        // steps of 1/60 make five seconds, many times the smoothing time of 0.3.
        p = Vector3::SmoothDamp(p, {10, 0, 0}, v, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(p.x, 10.0f + 1e-4f);
    }
    EXPECT_NEAR(p.x, 10.0f, 1e-2f);
}

TEST(MathTest, SmoothDampAtRestSurvivesAFrameWithoutTime) {
    // A paused or zero-length frame once the follower has arrived.
    float velocity = 0.0f;
    // With no distance and no time, a speed worked out as distance over time would be 0/0. That
    // NaN would stay in `velocity` and spoil each later frame, which is why the same variable is
    // used again for a normal step below.
    const float x = Mathf::SmoothDamp(10.0f, 10.0f, velocity, 0.3f, 0.0f);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(velocity, 0.0f);
    Vector3 v{};
    const Vector3 p = Vector3::SmoothDamp({1, 2, 3}, {1, 2, 3}, v, 0.3f, 0.0f);
    EXPECT_EQ(p, Vector3(1, 2, 3));
    EXPECT_EQ(v, Vector3());
    EXPECT_NEAR(Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.3f, 1.0f / 60.0f), 0.0f, 0.1f);
    EXPECT_GT(velocity, 0.0f);
}

TEST(MathTest, QuaternionBasics) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Vector3 f = yaw * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5f);
    EXPECT_NEAR(f.z, 0, 1e-5f);
    const Quaternion look = Quaternion::LookRotation({1, 0, 1});
    EXPECT_NEAR(look.eulerAngles().y, 45, 1e-3f);
    const Quaternion half = Quaternion::Slerp(Quaternion::identity(), yaw, 0.5f);
    EXPECT_NEAR(half.eulerAngles().y, 45, 1e-3f);
    const Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), yaw, 30);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), step), 30, 1e-2f);
    // A step of 500 degrees is more than the 90 that remain, so the turn ends on the target and
    // does not pass it.
    EXPECT_TRUE(Approximately(Quaternion::RotateTowards(Quaternion::identity(), yaw, 500), yaw));
    const Vector3 axisTurn = Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0};
    EXPECT_NEAR(axisTurn.y, 1, 1e-5f);
}

TEST(MathTest, GradientBlendsColourAndAlphaKeys) {
    Gradient g;
    g.SetKeys({{Color::red(), 0.0f}, {Color::blue(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    const Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    // Before the first key the first colour and the first alpha hold, giving opaque red.
    EXPECT_EQ(g.Evaluate(-1.0f), Color::red());
}

TEST(MathTest, RandomRangesAndSeeding) {
    Random::InitState(42);
    const float first = Random::Range(-1.0f, 1.0f);
    bool sawMin = false;
    // Float ranges include their upper bound, integer ranges do not: Range(0, 3) yields 0, 1 or 2.
    // Range(5, 5) has nothing to choose from and returns 5.
    for (int i = 0; i < 20000; ++i) {
        const float f = Random::Range(-360.0f, 360.0f);
        ASSERT_GE(f, -360.0f);
        ASSERT_LE(f, 360.0f);
        const int k = Random::Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        sawMin |= k == 0;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), first);
    EXPECT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
}

TEST(MathTest, RandomFloatRangesReachBothBoundsAndNeverPassThem) {
    // Seeds whose first draw is exactly the top, and exactly the bottom, of the unit range.
    constexpr uint64_t kTopSeed = 28588915, kBottomSeed = 46874094;
    // The seeds belong to this generator. If it or its seeding changes, these two asserts fail
    // first and new seeds have to be found, or the rows below would no longer test the bounds.
    Random::InitState(kTopSeed);
    ASSERT_EQ(Random::value(), 1.0f);
    Random::InitState(kBottomSeed);
    ASSERT_EQ(Random::value(), 0.0f);
    struct Row {
        float min, max;
    };
    // min + (max - min) rounds one step past max for these pairs.
    for (Row r : {Row{-0.3f, 0.9f}, Row{-1.1f, 0.3f}, Row{-0.7f, -0.2f}, Row{0.9f, -0.3f}, Row{-360, 360}}) {
        SCOPED_TRACE(std::to_string(r.min) + " .. " + std::to_string(r.max));
        // A row may run downwards. For 0.9 to -0.3 the top draw must return -0.3, which is the
        // lower value, so the limits are sorted here.
        const float lo = std::min(r.min, r.max), hi = std::max(r.min, r.max);
        Random::InitState(kTopSeed);
        const float top = Random::Range(r.min, r.max);
        Random::InitState(kBottomSeed);
        const float bottom = Random::Range(r.min, r.max);
        EXPECT_EQ(top, r.max);
        EXPECT_EQ(bottom, r.min);
        EXPECT_GE(std::min(top, bottom), lo);
        EXPECT_LE(std::max(top, bottom), hi);
    }
}

}  // namespace
}  // namespace pulpline::test
