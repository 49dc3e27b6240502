/*
 * Checks the baked data of every sound in the bank against the promises the mixer tests lean on:
 * finite samples, a peak equal to the stated level and under the limiter's ceiling, and ends that
 * can start, stop or repeat without a jump. Which end rule applies depends on whether the sound is
 * a one-shot, a loop or a repeated grain. A second test bakes a new bank and compares it with the
 * shared one.
 */
#include "engine/audio/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/audio_format.h"
#include "engine/audio/limiter.h"
#include "engine/audio/mixer.h"

namespace pulpline {
namespace {

TEST(SoundBankTest, EverySoundIsShortCleanAndBakedToItsLevel) {
    const SoundBank& bank = SoundBank::Shared();
    std::set<std::string> names;
    for (int s = 0; s < kSoundCount; ++s) {
        const SoundId id = static_cast<SoundId>(s);
        SCOPED_TRACE(SoundName(id));
        names.insert(SoundName(id));
        const SoundInfo& info = bank.info(id);
        const auto x = bank.samples(id);
        ASSERT_GT(x.size(), 100u);

        float peak = 0.0f, maxStep = 0.0f;
        double mean = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(x[i])) << i;
            peak = std::max(peak, std::fabs(x[i]));
            // The largest step between neighbours is the yardstick for the loop seam below.
            if (i) maxStep = std::max(maxStep, std::fabs(x[i] - x[i - 1]));
            mean += x[i];
        }
        mean /= static_cast<double>(x.size());
        EXPECT_FLOAT_EQ(peak, info.level);
        EXPECT_LT(info.level, Limiter::kCeiling);
        EXPECT_LT(std::fabs(mean), 0.01 * info.level);  // no offset to thump at start and stop
        EXPECT_GE(info.maxCopies, 1);
        EXPECT_LE(bank.duration(id), 2.0f);

        // Tested before `loop`, because a grain sound may be marked as a loop too, yet is judged
        // by its spacing. A period of 3,000 samples and a top rate of 3 would leave fewer than
        // 1,000 for the click.
        if (info.grainPeriod > 0) {
            // One click, over before the next even at the fastest rate.
            EXPECT_LT(static_cast<float>(x.size()), info.grainPeriod / Mixer::kMaxRate);
        } else if (info.loop) {
            // The last sample flows into the first as any two neighbours do.
            EXPECT_LE(std::fabs(x.back() - x.front()), maxStep);
            EXPECT_GE(bank.duration(id), 0.5f);  // long enough not to be heard repeating
        }
        if (!info.loop || info.grainPeriod > 0) {
            EXPECT_LT(std::fabs(x.front()), 0.01f * info.level);
            EXPECT_LT(std::fabs(x.back()), 0.01f * info.level);
        }
    }
    // The set drops duplicates, so the sizes match only if all names differ.
    EXPECT_EQ(names.size(), static_cast<size_t>(kSoundCount));
    EXPECT_STREQ(SoundName(SoundId::Count), "?");
}

TEST(SoundBankTest, BakingIsDeterministic) {
    const SoundBank fresh;
    for (int s = 0; s < kSoundCount; ++s) {
        const SoundId id = static_cast<SoundId>(s);
        const auto a = fresh.samples(id), b = SoundBank::Shared().samples(id);
        // Given both end iterators, std::equal also fails on a difference in length.
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << SoundName(id);
    }
}

}  // namespace
}  // namespace pulpline
