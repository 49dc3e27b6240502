// Point-to-surface distances and shape overlaps, checked against values worked out by hand.
#include "engine/physics/shape_queries.h"

#include <gtest/gtest.h>

#include "engine/physics/broadphase_grid.h"

namespace pulpline {
namespace {

// Turned about y, a box of half extents 1 points an edge along x, at sqrt(2) instead of 1 from its
// centre.
const Quaternion kTurn45 = Quaternion::AngleAxis(45.0f, Vector3::up());

// The expected values hang together: point = surface + normal * distance. The distance is negative
// inside the shape while the normal still points outward, so {0, 0.25, 0} in a unit sphere is {0,
// 1, 0} moved by -0.75 along {0, 1, 0}.
struct SurfaceCase {
    const char* name;
    WorldShape shape;
    Vector3 point;
    float distance;
    Vector3 normal;
    Vector3 surface;
};

// Boxes are given by half extents, capsules by radius, full height and axis index. Radius 0.5 and
// height 3 leave a core segment of 1 either side of the centre, so the caps end at 1.5. When the
// height is less than twice the radius, the core shrinks to a point. At a sphere's centre no
// direction is nearest, and up is expected.
TEST(ShapeQueries, ClosestSurfacePointOfEachShape) {
    const WorldShape box = WorldShape::Box({0, 0, 0}, Quaternion::identity(), {1, 2, 3});
    const WorldShape turned = WorldShape::Box({0, 0, 0}, kTurn45, {1, 1, 1});
    const WorldShape capsule = WorldShape::Capsule({0, 0, 0}, Quaternion::identity(), 0.5f, 3.0f, 0);
    const SurfaceCase cases[] = {
        {"sphere outside", WorldShape::Sphere({1, 0, 0}, 0.5f), {3, 0, 0}, 1.5f, {1, 0, 0}, {1.5f, 0, 0}},
        {"sphere inside", WorldShape::Sphere({0, 0, 0}, 1.0f), {0, 0.25f, 0}, -0.75f, {0, 1, 0}, {0, 1, 0}},
        {"sphere centre", WorldShape::Sphere({0, 0, 0}, 1.0f), {0, 0, 0}, -1.0f, {0, 1, 0}, {0, 1, 0}},
        {"box face", box, {0, 0, 5}, 2.0f, {0, 0, 1}, {0, 0, 3}},
        {"box corner", box, {2, 3, 3}, std::sqrt(2.0f), {0.70710678f, 0.70710678f, 0}, {1, 2, 3}},
        {"box inside nearest face", box, {0.5f, 0, 0}, -0.5f, {1, 0, 0}, {1, 0, 0}},
        {"turned box edge", turned, {2, 0, 0}, 2.0f - std::sqrt(2.0f), {1, 0, 0}, {std::sqrt(2.0f), 0, 0}},
        {"capsule side", capsule, {0.5f, 2, 0}, 1.5f, {0, 1, 0}, {0.5f, 0.5f, 0}},
        {"capsule cap", capsule, {3, 0, 0}, 1.5f, {1, 0, 0}, {1.5f, 0, 0}},
        {"capsule shorter than wide is a sphere",
         WorldShape::Capsule({0, 0, 0}, kTurn45, 1.0f, 1.0f, 2),
         {0, 0, 3},
         2.0f,
         {0, 0, 1},
         {0, 0, 1}},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePoint s = ClosestSurfacePoint(c.shape, c.point);
        EXPECT_NEAR(s.distance, c.distance, 1e-5f);
        EXPECT_TRUE(Approximately(s.normal, c.normal, 1e-5f));
        EXPECT_TRUE(Approximately(s.point, c.surface, 1e-5f));
    }
}

// The normal and depth are compared only where overlap is true; cases that stay apart leave them
// empty.
struct OverlapCase {
    const char* name;
    WorldShape a, b;
    bool overlap;
    Vector3 normal;  // pushes a out of b
    float depth;
};

// Swapping the two shapes must flip the normal and keep the depth, as the sphere and box pair
// shows both ways round. Between boxes the axis of least overlap wins: the stacked pair overlaps
// by 1.7 in x but 0.1 in y, so it is pushed up. The turned box reaches sqrt(2) towards the other's
// face at 1, so the two touch at a centre distance of about 2.414: 2.3 overlaps and 2.5 is clear.
TEST(ShapeQueries, PenetrationBetweenShapes) {
    const WorldShape unitBox = WorldShape::Box({0, 0, 0}, Quaternion::identity(), {1, 1, 1});
    const OverlapCase cases[] = {
        {"spheres",
         WorldShape::Sphere({1.5f, 0, 0}, 1),
         WorldShape::Sphere({0, 0, 0}, 1),
         true,
         {1, 0, 0},
         0.5f},
        {"spheres apart",
         WorldShape::Sphere({2.5f, 0, 0}, 1),
         WorldShape::Sphere({0, 0, 0}, 1),
         false,
         {},
         0},
        {"sphere on box", WorldShape::Sphere({0, 1.4f, 0}, 0.5f), unitBox, true, {0, 1, 0}, 0.1f},
        {"box under sphere", unitBox, WorldShape::Sphere({0, 1.4f, 0}, 0.5f), true, {0, -1, 0}, 0.1f},
        {"capsule lying on box",
         WorldShape::Capsule({0, 1.3f, 0}, Quaternion::identity(), 0.5f, 4.0f, 0),
         unitBox,
         true,
         {0, 1, 0},
         0.2f},
        {"capsule beside box",
         WorldShape::Capsule({3, 0, 0}, Quaternion::identity(), 0.5f, 2.0f, 1),
         unitBox,
         false,
         {},
         0},
        {"capsules crossing",
         WorldShape::Capsule({0, 0.8f, 0}, Quaternion::identity(), 0.5f, 4.0f, 0),
         WorldShape::Capsule({0, 0, 0}, Quaternion::identity(), 0.5f, 4.0f, 2),
         true,
         {0, 1, 0},
         0.2f},
        {"boxes on top",
         WorldShape::Box({0.3f, 1.9f, 0}, Quaternion::identity(), {1, 1, 1}),
         unitBox,
         true,
         {0, 1, 0},
         0.1f},
        {"turned box corner into box",
         WorldShape::Box({2.3f, 0, 0}, kTurn45, {1, 1, 1}),
         unitBox,
         true,
         {1, 0, 0},
         1.0f + std::sqrt(2.0f) - 2.3f},
        {"turned box clear of box", WorldShape::Box({2.5f, 0, 0}, kTurn45, {1, 1, 1}), unitBox, false, {}, 0},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting values no case expects, so an overlap reported without filling in the results
        // fails the checks below.
        Vector3 n{9, 9, 9};
        float depth = -1.0f;
        ASSERT_EQ(ShapesPenetrate(c.a, c.b, n, depth), c.overlap);
        if (!c.overlap) continue;
        EXPECT_TRUE(Approximately(n, c.normal, 1e-3f)) << n.x << " " << n.y << " " << n.z;
        EXPECT_NEAR(depth, c.depth, 1e-4f);
    }
}

TEST(ShapeQueries, BoundsEncloseTurnedShapes) {
    const Bounds b = WorldShape::Box({1, 0, 0}, kTurn45, {1, 1, 1}).bounds();
    EXPECT_NEAR(b.max.x, 1 + std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(b.min.y, -1.0f, 1e-5f);
    const Bounds c = WorldShape::Capsule({0, 0, 0}, kTurn45, 0.5f, 3.0f, 2).bounds();
    // The core's half length of 1 lies along z and, turned by 45 degrees, reaches sqrt(0.5) in x.
    // The radius is added whole, as a ball looks the same however it is turned: about 1.207.
    EXPECT_NEAR(c.max.x, 1.0f * std::sqrt(0.5f) + 0.5f, 1e-5f);
}

// The grid must report exactly what testing every pair would, each item once.
TEST(BroadphaseGrid, QueriesMatchTestingEveryPair) {
    std::vector<Bounds> items;
    // A fixed seed makes every run test the same boxes.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the result is at least 0 and always below 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 300; ++i) {
        // Braces fix the order of the next() calls from left to right; in a parenthesised call the
        // order would be up to the compiler and the boxes could differ.
        const Vector3 c{next() * 20 - 10, next() * 2, next() * 20 - 10};
        // The added 0.01 keeps every box from being flat.
        const Vector3 e{next() * 1.5f + 0.01f, next() * 0.5f + 0.01f, next() * 1.5f + 0.01f};
        items.push_back({c - e, c + e});
    }
    BroadphaseGrid grid;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) grid.Add(i, items[i]);
    grid.Build(0.5f);
    for (int q = 0; q < 200; ++q) {
        // Query centres range wider than the item centres, so some boxes hang over the edge of the
        // filled area or miss it altogether.
        const Vector3 c{next() * 24 - 12, next() * 3 - 0.5f, next() * 24 - 12};
        const float r = next() * 2;
        const Bounds box{c - Vector3{r, r, r}, c + Vector3{r, r, r}};
        std::vector<int> found, expected;
        grid.Query(box, [&](int id) { found.push_back(id); });
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[i].Overlaps(box)) expected.push_back(i);
        // No order is assumed of the grid, while expected is built in rising order. Duplicates are
        // not removed, so an item reported twice fails the comparison.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "query " << q;
    }
}

// Queries a grid built with no items, then adds one and builds again before asking far away from
// it. Both queries share one counter, which must stay at 0.
TEST(BroadphaseGrid, EmptyAndFarQueriesFindNothing) {
    BroadphaseGrid grid;
    grid.Build(0.5f);
    int hits = 0;
    grid.Query({{0, 0, 0}, {1, 1, 1}}, [&](int) { ++hits; });
    grid.Add(0, {{0, 0, 0}, {1, 1, 1}});
    grid.Build(0.5f);
    grid.Query({{5, 5, 5}, {6, 6, 6}}, [&](int) { ++hits; });
    EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace pulpline
