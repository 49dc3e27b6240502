/*
 * Checks the curve, triangle, rotation and random helpers and the list helpers against values
 * worked out by hand or by a second method. Random helpers are checked by replay: the test seeds
 * Random, calls the helper, seeds again and makes the same draws itself. The shuffle generator is
 * shared within the process and moves on with its draws, so the shuffle tests copy it before
 * shuffling and predict from the copy.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <numeric>
#include <string>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/random/random.h"
#include "game/utils/list_extensions.h"
#include "game/utils/math_ulitily.h"
#include "game/utils/my_math_utils.h"

namespace pulpline {
namespace {

using MyMathStuff::MathUlitily;
using MyMathStuff::MyMathUtils;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The cubic through its Bernstein form, independent of the repeated-lerp evaluation.
Vector3 Bernstein(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
    // The four weights add up to 1: at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8, which puts the test
    // curve at (2, 1.5, 0.625).
    const float v = 1.0f - u;
    return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

const Vector3 kP0{0, 0, 0}, kP1{1, 2, 0}, kP2{3, 2, 1}, kP3{4, 0, 2};

TEST(MyMathUtils, BezierPointIsTheLiftedCubic) {
    // Exact equality is fair here even with a height of 5, because the sine that scales the lift
    // is exactly 0 at t = 0.
    EXPECT_EQ(MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, 0.0f, 5.0f), kP0);  // exactly
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        ExpectNear(MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, t, 0.0f),
                   Bernstein(kP0, kP1, kP2, kP3, t));
    // Halfway it rises by the full curve height above the plain curve.
    ExpectNear(MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, 0.5f, 2.0f),
               Bernstein(kP0, kP1, kP2, kP3, 0.5f) + Vector3{0, 2, 0});
    // At t = 1 the lift is only sin(pi)'s float residue.
    const Vector3 end = MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, 1.0f, 10.0f);
    // The residue is about -8.7e-7, larger than the tolerance, so an end point with no lift at all
    // would fail too. kP3.y is 0, so the subtraction adds no rounding.
    EXPECT_NEAR(end.y - kP3.y, 10.0f * std::sin(3.1415927f), 1e-7f);
}

TEST(MyMathUtils, BezierOutsideZeroToOneClampsTheCurveButNotTheLift) {
    // The curve stays at kP3 while the sine goes on: sin(1.5 pi) = -1, so a height of 3 lowers the
    // point by 3, to (4, -3, 2). At t = -0.5 the sine is -1 as well.
    ExpectNear(MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, 1.5f, 3.0f), kP3 - Vector3{0, 3, 0});
    ExpectNear(MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, -0.5f, 3.0f), kP0 - Vector3{0, 3, 0});
}

TEST(MyMathUtils, TriangleAreaIsNeverNegativeAndIgnoresWinding) {
    const Vector3 a{0, 0, 0}, b{3, 0, 0}, c{0, 4, 0};
    EXPECT_FLOAT_EQ(MyMathUtils::TriangleArea(a, b, c), 6.0f);
    EXPECT_FLOAT_EQ(MyMathUtils::TriangleArea(a, c, b), 6.0f);
    // The edges from the first corner are (1, 2, 0) and (0, 0, 4). Their cross product is (8, -4,
    // 0), of length sqrt(80), and the area is half of that.
    EXPECT_FLOAT_EQ(MyMathUtils::TriangleArea({1, 1, 1}, {2, 3, 1}, {1, 1, 5}), 0.5f * std::sqrt(80.0f));
    EXPECT_EQ(MyMathUtils::TriangleArea(a, {1, 1, 1}, {2, 2, 2}), 0.0f);  // collinear
    EXPECT_EQ(MyMathUtils::TriangleArea(b, b, b), 0.0f);                  // coincident
}

TEST(MyMathUtils, PointRotationsUseRadiansIn2DAndDegreesIn3D) {
    const Vector2 r = MyMathUtils::RotatePoint2D({1, 0}, {0, 0}, Mathf::PI / 2);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    // The offset from the pivot, (1, 0), turns to (-1, 0); adding the pivot (2, 2) back gives (1,
    // 2).
    const Vector2 about = MyMathUtils::RotatePoint2D({3, 2}, {2, 2}, Mathf::PI);
    EXPECT_NEAR(about.x, 1.0f, 1e-6f);
    EXPECT_NEAR(about.y, 2.0f, 1e-6f);

    // A quarter turn about y takes +x to -z (left-handed, y up), about a pivot away from the origin.
    ExpectNear(MyMathUtils::RotatePoint3D({2, 5, 1}, {1, 5, 1}, {0, 3, 0}, 90.0f), {1, 5, 0});
    // Read as degrees, pi/2 is a turn of only about 1.57, so the point hardly moves. Read as
    // radians it would be a quarter turn and fail this check.
    ExpectNear(MyMathUtils::RotatePoint3D({2, 5, 1}, {1, 5, 1}, {0, 1, 0}, Mathf::PI / 2),
               Vector3{1, 5, 1} + Quaternion::AngleAxis(Mathf::PI / 2, {0, 1, 0}) * Vector3{1, 0, 0});
}

TEST(MyMathUtils, LookAtRotationFacesTheTarget) {
    const Quaternion q = MyMathUtils::GetLookAtRotation({1, 0, 1}, {4, 4, 1});
    ExpectNear(q * Vector3::forward(), Vector3{3, 4, 0}.normalized());
}

TEST(MyMathUtils, RandomRotationsDrawXThenYThenZInTheirRanges) {
    Random::InitState(42);
    const Vector3 r = MyMathUtils::GetRandomRotation();
    const Vector3 n = MyMathUtils::GetRandomRotationNormalized();
    Random::InitState(42);
    // Separate declarators are evaluated left to right, which fixes the order of the draws. Three
    // calls passed as function arguments would have no fixed order.
    const float rx = Random::Range(-360.0f, 360.0f), ry = Random::Range(-360.0f, 360.0f),
                rz = Random::Range(-360.0f, 360.0f);
    EXPECT_EQ(r, (Vector3{rx, ry, rz}));
    // There is no new seed here, so these values match only if the first helper used up exactly
    // three draws.
    const float nx = Random::Range(0.0f, 1.0f), ny = Random::Range(0.0f, 1.0f),
                nz = Random::Range(0.0f, 1.0f);
    EXPECT_EQ(n, (Vector3{nx, ny, nz}));

    bool sawNegative = false;
    for (int i = 0; i < 200; ++i) {
        const Vector3 v = MyMathUtils::GetRandomRotation();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(v[k], -360.0f);
            EXPECT_LE(v[k], 360.0f);
            sawNegative |= v[k] < 0.0f;
        }
    }
    EXPECT_TRUE(sawNegative);
}

TEST(MathUlitily, GivesTheSameResultsAsMyMathUtils) {
    Random::InitState(7);
    const Vector3 a1 = MyMathUtils::GetRandomRotation(), a2 = MyMathUtils::GetRandomRotationNormalized();
    Random::InitState(7);
    EXPECT_EQ(MathUlitily::GetRandomRotation(), a1);
    EXPECT_EQ(MathUlitily::GetRandomRotationNormalized(), a2);
    for (float t : {-0.5f, 0.0f, 0.3f, 1.0f, 1.5f})
        EXPECT_EQ(MathUlitily::CalculateBezierPoint(kP0, kP1, kP2, kP3, t, 2.0f),
                  MyMathUtils::CalculateBezierPoint(kP0, kP1, kP2, kP3, t, 2.0f));
}

TEST(ListExtensions, Add3AppendsInArgumentOrder) {
    std::vector<std::string> list{"x"};
    ListExtensions::Add3(list, "a", "b", "c");
    EXPECT_EQ(list, (std::vector<std::string>{"x", "a", "b", "c"}));
    std::deque<int> d;
    ListExtensions::Add3(d, 1, 2, 3);
    EXPECT_EQ(d, (std::deque<int>{1, 2, 3}));
}

// Fisher-Yates from the back with a copy of the shuffle generator: the same draws, the same result.
template <class T>
std::vector<T> ReferenceShuffle(std::vector<T> v, Rng rng) {
    // With four items the swaps go to places 3, 2 and 1, and the loop ends at n = 1. An empty list
    // never enters it.
    for (uint32_t n = static_cast<uint32_t>(v.size()); n > 1;) {
        const uint32_t k = rng.NextBelow(n);
        --n;
        std::swap(v[k], v[n]);
    }
    return v;
}

TEST(ListExtensions, ShuffleIsFisherYatesFromTheBack) {
    std::vector<int> v(10);
    std::iota(v.begin(), v.end(), 0);
    // This must come before Shuffle, which moves the shared generator on. The copy is passed by
    // value, so predicting does not disturb it.
    const std::vector<int> expected = ReferenceShuffle(v, ListExtensions::generator());
    ListExtensions::Shuffle(v);
    EXPECT_EQ(v, expected);

    // Exactly count - 1 draws: the generator now stands where a copy stands after nine draws.
    std::vector<int> w(10);
    Rng predicted = ListExtensions::generator();
    for (uint32_t n = 10; n > 1; --n) predicted.NextBelow(n);
    ListExtensions::Shuffle(w);
    Rng actual = ListExtensions::generator();
    EXPECT_EQ(actual.NextU32(), predicted.NextU32());
}

TEST(ListExtensions, ShortListsDrawNothingAndTwoItemsDrawOnce) {
    Rng before = ListExtensions::generator();
    std::vector<int> empty;
    std::array<int, 1> one{5};
    ListExtensions::Shuffle(empty);
    ListExtensions::Shuffle(one);
    EXPECT_EQ(one[0], 5);
    Rng after = ListExtensions::generator();
    EXPECT_EQ(after.NextU32(), before.NextU32());

    std::vector<std::string> two{"a", "b"};
    Rng predicted = ListExtensions::generator();
    const bool kept = predicted.NextBelow(2) == 1;  // k == n - 1 leaves the pair in order
    ListExtensions::Shuffle(two);
    EXPECT_EQ(two, kept ? (std::vector<std::string>{"a", "b"}) : (std::vector<std::string>{"b", "a"}));
    Rng actual = ListExtensions::generator();
    EXPECT_EQ(actual.NextU32(), predicted.NextU32());
}

// The shuffle generator is made at its first use, so each case runs in a fresh process where it is not
// made yet: the game's seed (--seed) reaches it, and the same seed gives the same shuffle.
TEST(ListExtensions, TheGamesSeedReachesTheShuffle) {
    // The threadsafe style runs the test binary anew for each exit test. A plain fork would
    // inherit a generator that an earlier test had already made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWithFirstShuffle = [](uint64_t seed) {
        Random::InitState(seed);
        std::vector<int> v(12);
        std::iota(v.begin(), v.end(), 0);
        ListExtensions::Shuffle(v);
        int code = 0;
        // The order of the items is folded into a number below 251, because an exit status carries
        // only 8 bits.
        for (int x : v) code = (code * 31 + x) % 251;
        std::_Exit(code);
    };
    std::vector<int> codes;
    // Accepts every status and only stores it; the checks on the codes come after the loop.
    auto record = [&codes](int status) {
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return true;
    };
    for (uint64_t seed : {7u, 7u, 8u, 9u}) EXPECT_EXIT(exitWithFirstShuffle(seed), record, "");
    ASSERT_EQ(codes.size(), 4u);
    // Two runs that both died by a signal would have equal codes of -1, so that case is ruled out
    // first.
    EXPECT_NE(codes[0], -1);
    EXPECT_EQ(codes[0], codes[1]);
    // Different shuffles can fold to the same code, so it is enough that one of the two other
    // seeds differs.
    EXPECT_TRUE(codes[2] != codes[0] || codes[3] != codes[0]);
}

TEST(ListExtensions, ShuffleKeepsEveryItemOfAnyIndexableList) {
    // Elements of vector<bool> are proxy objects, not bool references, so this also checks that
    // Shuffle can swap without binding a bool&.
    std::vector<bool> bits{true, false, false, true, true, false, false};
    ListExtensions::Shuffle(bits);
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 3);
    std::array<std::string, 5> words{"a", "b", "c", "d", "e"};
    ListExtensions::Shuffle(words);
    // Sorting removes the random order, so the comparison fails only if a word was lost or
    // doubled.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::array<std::string, 5>{"a", "b", "c", "d", "e"}));
}

}  // namespace
}  // namespace pulpline
