// Colour differences: CIELAB of known sRGB colours, and CIEDE2000 against published reference pairs
// (Sharma, Wu and Dalal's test data), including the pairs that exercise the hue wrap-around.
#include "engine/math/color_difference.h"

#include <gtest/gtest.h>

namespace pulpline::test {
namespace {

TEST(ColorDifference, LabOfWhiteBlackAndThePrimaries) {
    struct Case {
        Color c;
        Lab expected;
    };
    const Case cases[] = {
        {Color::white(), {100.0f, 0.0f, 0.0f}},
        {Color::black(), {0.0f, 0.0f, 0.0f}},
        {Color::red(), {53.2408f, 80.0925f, 67.2032f}},
        {Color::green(), {87.7347f, -86.1827f, 83.1793f}},
        {Color::blue(), {32.2970f, 79.1875f, -107.8602f}},
        {Color{2.0f, -1.0f, 0.0f}, {53.2408f, 80.0925f, 67.2032f}},  // clamped to red
    };
    for (const Case& c : cases) {
        const Lab lab = ToLab(c.c);
        EXPECT_NEAR(lab.L, c.expected.L, 0.01f);
        EXPECT_NEAR(lab.a, c.expected.a, 0.01f);
        EXPECT_NEAR(lab.b, c.expected.b, 0.01f);
    }
}

TEST(ColorDifference, Cie2000MatchesTheReferencePairsBothWays) {
    struct Pair {
        Lab x, y;
        float expected;
    };
    const Pair pairs[] = {
        {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}, 2.0425f},
        {{50, 3.1571f, -77.2803f}, {50, 0, -82.7485f}, 2.8615f},
        {{50, 0, 0}, {50, -1, 2}, 2.3669f},
        {{50, 2.49f, -0.001f}, {50, -2.49f, 0.0009f}, 7.1792f},  // hues either side of 180 degrees
        {{50, 2.5f, 0}, {73, 25, -18}, 27.1492f},
        {{50, 2.5f, 0}, {56, -27, -3}, 31.9030f},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
        {{22.7233f, 20.0904f, -46.694f}, {23.0331f, 14.973f, -42.5619f}, 2.0373f},  // blue region
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(DeltaE2000(p.x, p.y), p.expected, 1e-3f);
        EXPECT_NEAR(DeltaE2000(p.y, p.x), p.expected, 1e-3f);
    }
    EXPECT_EQ(DeltaE2000(Lab{40, 10, -5}, Lab{40, 10, -5}), 0.0f);
}

TEST(ColorDifference, Cie76IsTheDistanceInLab) {
    EXPECT_NEAR(DeltaE76(Lab{50, 0, 0}, Lab{53, 4, 0}), 5.0f, 1e-5f);
    EXPECT_NEAR(DeltaE76(Color::white(), Color::black()), 100.0f, 1e-3f);
    // Both metrics agree that a colour is nothing from itself and far from its opposite.
    EXPECT_EQ(DeltaE2000(Color::red(), Color::red()), 0.0f);
    EXPECT_GT(DeltaE2000(Color::red(), Color::green()), 50.0f);
}

}  // namespace
}  // namespace pulpline::test
