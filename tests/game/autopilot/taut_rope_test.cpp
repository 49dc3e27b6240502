// The autopilot's taut-rope model: walking round a fruit winds the rope on (whole turns counted),
// walking back unwinds it, a straight part that would cut a ring catches on it, and a burst fruit
// lets go.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/taut_rope.h"

namespace pulpline::autopilot {
namespace {

std::vector<FruitInfo> OneFruit(Vector2 at = {0, 5}, float radius = 1.0f) {
    FruitInfo f;
    f.contact = {at, radius};
    f.inner = radius;
    return {f};
}

// Walks the rope's end round a circle about `c` from angle `from` by `turns` (negative: clockwise).
void Circle(TautRope& rope, const std::vector<FruitInfo>& fruits, Vector2 c, float r, float from,
            float turns) {
    const int steps = static_cast<int>(std::fabs(turns) * 120.0f);
    for (int i = 1; i <= steps; ++i)
        rope.MoveEnd(
            c + FromAngle(from + kTwoPi * turns * static_cast<float>(i) / static_cast<float>(steps)) * r,
            fruits);
}

TEST(TautRopeTest, WalkingRoundAFruitWindsTheRopeOnWithWholeTurnsCounted) {
    const auto fruits = OneFruit();
    TautRope rope;
    rope.Reset({0, 0}, {0, 2.5f});
    rope.MoveEnd({2, 5}, fruits);  // to the ring's right, walking round it counter-clockwise
    Circle(rope, fruits, {0, 5}, 2.0f, 0.0f, 1.5f);
    ASSERT_EQ(rope.pegs().size(), 1u);
    EXPECT_EQ(rope.pegs()[0].side, 1);
    // The walk went round 1.5 turns from the side the rope arrived on; the rope lies on the ring from its
    // tangent from the spool to its tangent toward the end.
    const float expected = kTwoPi * 1.5f - std::acos(0.5f);
    EXPECT_NEAR(rope.ArcOn(0), expected, 0.5f);
    EXPECT_GT(rope.ArcOn(0), kTwoPi);
    const float straight = std::sqrt(25.0f - 1.0f) + std::sqrt(4.0f - 1.0f);
    EXPECT_NEAR(rope.Length(fruits), straight + rope.ArcOn(0) * 1.0f, 1e-3f);

    // Walking back the same way unwinds it, and the rope runs straight again.
    Circle(rope, fruits, {0, 5}, 2.0f, kTwoPi * 1.5f, -1.5f);
    rope.MoveEnd({4, 2}, fruits);
    EXPECT_TRUE(rope.pegs().empty());
    EXPECT_NEAR(rope.Length(fruits), Vector2::Distance({0, 0}, {4, 2}), 1e-4f);
}

TEST(TautRopeTest, AStraightPartCatchesOnARingInItsWayOnTheSideItCameFrom) {
    const auto fruits = OneFruit({0, 5}, 0.8f);
    TautRope rope;
    rope.Reset({0, 0}, {-3, 8});
    rope.MoveEnd({3, 8}, fruits);  // sweeping across behind the fruit: the rope catches on its left side
    ASSERT_EQ(rope.pegs().size(), 1u);
    EXPECT_EQ(rope.pegs()[0].fruit, 0);
    EXPECT_EQ(rope.pegs()[0].side, -1);
    EXPECT_GT(rope.Length(fruits), Vector2::Distance({0, 0}, {3, 8}));
    rope.Release(0, fruits);
    EXPECT_TRUE(rope.pegs().empty());
    EXPECT_NEAR(rope.Length(fruits), Vector2::Distance({0, 0}, {3, 8}), 1e-4f);
}

TEST(TautRopeTest, ClearanceAndPolylineFollowTheRope) {
    auto fruits = OneFruit();
    TautRope rope;
    rope.Reset({0, 0}, {0, 2.5f});
    rope.MoveEnd({2, 5}, fruits);
    Circle(rope, fruits, {0, 5}, 2.0f, 0.0f, 1.25f);
    LevelSnapshot level;
    level.fruits = fruits;
    DangerZone z;
    z.zone.radius = 0.5f;
    z.zone.SetPoints({{-3.0f, 5.0f}});
    level.zones.push_back(z);
    // The ring's far side is 2 from the zone's centre: 1.5 of room.
    EXPECT_NEAR(rope.Clearance(level), 1.5f, 0.05f);
    std::vector<Vector2> line;
    rope.Polyline(fruits, line);
    EXPECT_EQ(line.front(), rope.start());
    EXPECT_EQ(line.back(), rope.end());
    for (size_t i = 1; i + 1 < line.size(); ++i) EXPECT_NEAR(Vector2::Distance(line[i], {0, 5}), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace pulpline::autopilot
