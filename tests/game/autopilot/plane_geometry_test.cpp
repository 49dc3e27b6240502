// The autopilot's floor geometry: the tangents a taut rope takes, distances to danger zones, hulls and
// winding numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/plane_geometry.h"

namespace pulpline::autopilot {
namespace {

// Signed distance of p from the directed line a->b (positive on the left).
float Side(Vector2 a, Vector2 b, Vector2 p) { return Cross((b - a).normalized(), p - a); }

TEST(PlaneGeometryTest, TangentsTouchBothCirclesOnTheSidesAsked) {
    struct Case {
        Circle from;
        int fromSide;
        Circle to;
        int toSide;
    };
    const Case cases[] = {
        {{{0, 0}, 0.0f}, 1, {{5, 1}, 1.0f}, 1},   // from a point, the ring on the left
        {{{0, 0}, 0.0f}, 1, {{5, 1}, 1.0f}, -1},  // on the right
        {{{0, 0}, 1.0f}, 1, {{6, 0}, 0.5f}, 1},   // outer tangent
        {{{0, 0}, 1.0f}, 1, {{6, 0}, 0.5f}, -1},  // crossing tangent
        {{{-2, 3}, 0.7f}, -1, {{4, -1}, 1.2f}, -1}, {{{1, 1}, 0.8f}, -1, {{1, 6}, 0.0f}, 1},  // to a point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromSide << " " << c.toSide << " to " << c.to.center.x);
        Vector2 leave, arrive;
        ASSERT_TRUE(Tangent(c.from, c.fromSide, c.to, c.toSide, leave, arrive));
        EXPECT_NEAR(Vector2::Distance(leave, c.from.center), c.from.radius, 1e-4f);
        EXPECT_NEAR(Vector2::Distance(arrive, c.to.center), c.to.radius, 1e-4f);
        // Tangent: each centre lies its radius off the line, on the side asked.
        EXPECT_NEAR(Side(leave, arrive, c.from.center), c.fromSide * c.from.radius, 1e-3f);
        EXPECT_NEAR(Side(leave, arrive, c.to.center), c.toSide * c.to.radius, 1e-3f);
    }
    Vector2 a, b;
    EXPECT_FALSE(Tangent({{0, 0}, 1.0f}, 1, {{1.5f, 0}, 1.0f}, -1, a, b))
        << "overlapping rings cross no tangent";
    EXPECT_FALSE(Tangent({{0, 0}, 0.0f}, 1, {{0.5f, 0}, 1.0f}, 1, a, b)) << "a point inside the ring";
}

TEST(PlaneGeometryTest, ZonesMeasureFromTheirGrownHull) {
    ConvexZone disc;
    disc.radius = 0.5f;
    disc.SetPoints({{2, 0}});
    EXPECT_NEAR(disc.Distance({0, 0}), 1.5f, 1e-5f);
    EXPECT_EQ(disc.Distance({2.2f, 0}), 0.0f);
    EXPECT_NEAR(disc.Distance({0, -3}, {0, 3}), 1.5f, 1e-5f);

    ConvexZone box;  // a 2 x 1 box, points given out of order and repeated
    box.SetPoints({{1, 0.5f}, {-1, -0.5f}, {1, -0.5f}, {-1, 0.5f}, {1, 0.5f}, {0, 0}});
    ASSERT_EQ(box.hull.size(), 4u);
    EXPECT_NEAR(box.Distance({3, 0}), 2.0f, 1e-5f);
    EXPECT_NEAR(box.Distance({0, 2}), 1.5f, 1e-5f);
    EXPECT_EQ(box.Distance({0.2f, 0.1f}), 0.0f);
    EXPECT_EQ(box.Distance({-5, 0}, {5, 0}), 0.0f) << "a segment straight through";
    EXPECT_NEAR(box.Distance({-5, 2}, {5, 2}), 1.5f, 1e-5f);

    ConvexZone stadium;
    stadium.radius = 0.25f;
    stadium.SetPoints({{0, 0}, {0, 4}});
    EXPECT_NEAR(stadium.Distance({1, 2}), 0.75f, 1e-5f);
    EXPECT_NEAR(stadium.Distance({0, 5}), 0.75f, 1e-5f);
}

TEST(PlaneGeometryTest, WindingNumbersCountTurnsRoundAPoint) {
    const std::vector<Vector2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(WindingNumber(square, {1, 1}), 1);
    EXPECT_EQ(WindingNumber(square, {3, 1}), 0);
    const std::vector<Vector2> clockwise(square.rbegin(), square.rend());
    EXPECT_EQ(WindingNumber(clockwise, {1, 1}), -1);
    std::vector<Vector2> twice;
    for (int k = 0; k < 16; ++k) twice.push_back(FromAngle(kTwoPi * 2.0f * static_cast<float>(k) / 16.0f));
    EXPECT_EQ(WindingNumber(twice, {0, 0}), 2);
    EXPECT_NEAR(WrapPi(3.0f * kPi), kPi, 1e-5f);
    EXPECT_NEAR(WrapTwoPi(-0.5f), kTwoPi - 0.5f, 1e-5f);
}

}  // namespace
}  // namespace pulpline::autopilot
