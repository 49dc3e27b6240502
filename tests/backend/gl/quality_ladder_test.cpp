#include "backend/gl/quality_ladder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace pulpline::gl {
namespace {

constexpr double kVsyncMs = 1000.0 / 60.0;

// A display at 60 Hz and a GPU that takes costMs[step] a frame: the interval the window measures.
struct Gpu {
    std::array<double, kQualitySteps.size()> costMs;
    double IntervalAt(int step) const { return std::ceil(costMs[step] / kVsyncMs - 1e-9) * kVsyncMs; }
};

// Runs `seconds` of frames through the ladder as the window does (telling it the pin every frame);
// returns the milliseconds spent on each step.
std::array<double, kQualitySteps.size()> Play(QualityLadder& ladder, const Gpu& gpu, double seconds,
                                              std::optional<int> pin = std::nullopt) {
    std::array<double, kQualitySteps.size()> spent{};
    for (double t = 0.0; t < seconds * 1000.0;) {
        ladder.Pin(pin);
        const double ms = gpu.IntervalAt(ladder.step());
        spent[ladder.step()] += ms;
        t += ms;
        ladder.Observe(ms);
    }
    return spent;
}

TEST(QualityLadderTest, SlowFramesStepDownOneStepAtATimeToTheLowestAndNoFurther) {
    QualityLadder ladder;
    const Gpu slow{{400.0, 200.0, 100.0, 50.0}};
    int last = 0;
    for (int i = 0; i < 200; ++i) {
        const bool changed = ladder.Observe(slow.IntervalAt(ladder.step()));
        EXPECT_LE(ladder.step(), last + 1) << "one step at a time";
        if (changed) {
            EXPECT_EQ(ladder.step(), last + 1);
        }
        last = ladder.step();
    }
    EXPECT_STREQ(ladder.current().name, "lowest");
    EXPECT_EQ(ladder.changes(), 3);
    EXPECT_GT(ladder.measuredMs(), 40.0);
}

TEST(QualityLadderTest, AFewLongFramesAmongQuickOnesMoveNothing) {
    QualityLadder ladder;
    // A level loading, a burst's first frame: one frame in ten takes a quarter of a second.
    for (int i = 0; i < 3000; ++i) ladder.Observe(i % 10 == 9 ? 250.0 : kVsyncMs);
    EXPECT_EQ(ladder.step(), 0);
    EXPECT_EQ(ladder.changes(), 0);
    // A frame rate that is really too low is not hidden by the quick frames between.
    bool changed = false;
    for (int i = 0; i < 120 && !changed; ++i) changed = ladder.Observe(i % 2 ? 2 * kVsyncMs : kVsyncMs);
    EXPECT_TRUE(changed) << "every other frame missed: 40 frames a second";
    EXPECT_EQ(ladder.step(), 1);
}

TEST(QualityLadderTest, StepsBackUpAfterHoldingTheFullRateAndStaysWhenTheStepHolds) {
    QualityLadder::Tuning tuning;
    QualityLadder ladder(tuning);
    // Slow for a while (a busy phone), then quick enough for every step.
    Play(ladder, Gpu{{60.0, 60.0, 60.0, 60.0}}, 5.0);
    ASSERT_STREQ(ladder.current().name, "lowest");
    const Gpu quick{{8.0, 6.0, 5.0, 4.0}};
    Play(ladder, quick, tuning.firstUpWaitMs / 1000.0 - 1.0);
    EXPECT_STREQ(ladder.current().name, "lowest") << "not before the wait";
    Play(ladder, quick, 2.0);
    EXPECT_STREQ(ladder.current().name, "low");
    // Each step that holds is kept, and the next is tried after the same wait (no failure doubled it).
    Play(ladder, quick, 3 * (tuning.firstUpWaitMs / 1000.0 + 1.0));
    EXPECT_STREQ(ladder.current().name, "high");
    EXPECT_DOUBLE_EQ(ladder.upWaitMs(), tuning.firstUpWaitMs);
}

TEST(QualityLadderTest, AStepUpThatDropsFramesGoesBackAndEachTryWaitsTwiceAsLong) {
    QualityLadder ladder;
    // "low" holds 60 frames a second, "medium" does not: the ladder must settle on "low".
    const Gpu gpu{{40.0, 22.0, 12.0, 8.0}};
    Play(ladder, gpu, 5.0);
    EXPECT_STREQ(ladder.current().name, "low");
    const int settled = ladder.changes();
    const auto spent = Play(ladder, gpu, 600.0);
    EXPECT_STREQ(ladder.current().name, "low");
    // Tries after 8, 16, 32, 64, 128 and 256 s of holding: each up and back down again, never a swing.
    const int tries = (ladder.changes() - settled) / 2;
    EXPECT_GE(tries, 3);
    EXPECT_LE(tries, 7);
    EXPECT_GE(ladder.upWaitMs(), 8000.0 * 8);
    EXPECT_LT(spent[1] / 600000.0, 0.02) << "at most 2 % of the time on the step that drops frames";
    EXPECT_EQ(spent[0], 0.0);
}

TEST(QualityLadderTest, APinHoldsItsStepWhateverTheFramesSayAndLettingGoResumesFromThere) {
    QualityLadder ladder;
    Play(ladder, Gpu{{400.0, 200.0, 100.0, 50.0}}, 20.0, 0);
    EXPECT_EQ(ladder.step(), 0);
    EXPECT_TRUE(ladder.pinned());
    ladder.Pin(2);
    EXPECT_STREQ(ladder.current().name, "low");
    ladder.Pin(std::nullopt);
    EXPECT_FALSE(ladder.pinned());
    EXPECT_STREQ(ladder.current().name, "low");
    Play(ladder, Gpu{{400.0, 200.0, 100.0, 50.0}}, 5.0);
    EXPECT_STREQ(ladder.current().name, "lowest");
    // Let go after a pin, it climbs again as ever.
    Play(ladder, Gpu{{400.0, 200.0, 100.0, 50.0}}, 5.0, 3);
    Play(ladder, Gpu{{8.0, 6.0, 5.0, 4.0}}, 10.0);
    EXPECT_STREQ(ladder.current().name, "low");
    ladder.Pin(99);
    EXPECT_STREQ(ladder.current().name, "lowest") << "out of range comes to the nearest step";
}

TEST(QualityLadderTest, TheTimeAwayFromAHiddenPageIsNotAFrame) {
    QualityLadder ladder;
    for (int i = 0; i < 10; ++i) ladder.Observe(kVsyncMs);
    ladder.Restart();
    // The first interval back spans the time away; with the period restarted, it is not judged.
    ladder.Observe(30000.0);
    ladder.Observe(kVsyncMs);
    for (int i = 0; i < 60; ++i) ladder.Observe(kVsyncMs);
    EXPECT_EQ(ladder.step(), 0);
    // Nonsense intervals (a clock that went back, not a number) are no reason to move either.
    for (double bad : {-5.0, std::nan(""), static_cast<double>(INFINITY)}) ladder.Observe(bad);
    for (int i = 0; i < 60; ++i) ladder.Observe(kVsyncMs);
    EXPECT_EQ(ladder.step(), 0);
}

TEST(QualityLadderTest, EachStepDrawsAtItsPixelRatioCappedByTheScreensOwn) {
    struct Case {
        const char* step;
        float screenRatio;
        float scale;
        int taps;
        int shadowMap;
        bool multisample;
    };
    const Case cases[] = {
        {"high", 3.0f, 1.0f, 16, 2048, true},         {"high", 4.0f, 0.75f, 16, 2048, true},
        {"medium", 3.0f, 2.0f / 3.0f, 4, 2048, true}, {"medium", 1.0f, 1.0f, 4, 2048, true},
        {"low", 3.0f, 0.5f, 4, 1024, false},          {"lowest", 3.0f, 1.0f / 3.0f, 1, 1024, false},
        {"lowest", 0.0f, 1.0f, 1, 1024, false},  // no ratio known: taken as 1
    };
    for (const Case& c : cases) {
        QualityLadder ladder;
        const std::optional<int> step = QualityStepNamed(c.step);
        ASSERT_TRUE(step) << c.step;
        ladder.Pin(step);
        const RenderQuality q = ladder.QualityFor(c.screenRatio);
        EXPECT_FLOAT_EQ(q.scale, c.scale) << c.step << " at " << c.screenRatio;
        EXPECT_EQ(q.shadowTaps, c.taps) << c.step;
        EXPECT_EQ(q.shadowMapSize, c.shadowMap) << c.step;
        EXPECT_EQ(q.multisample, c.multisample) << c.step;
    }
    EXPECT_FALSE(QualityStepNamed("ultra"));
    EXPECT_FALSE(QualityStepNamed(""));
}

}  // namespace
}  // namespace pulpline::gl
