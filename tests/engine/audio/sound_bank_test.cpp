#include "engine/audio/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
            if (i) maxStep = std::max(maxStep, std::fabs(x[i] - x[i - 1]));
            mean += x[i];
        }
        mean /= static_cast<double>(x.size());
        EXPECT_FLOAT_EQ(peak, info.level);
        EXPECT_LT(info.level, Limiter::kCeiling);
        EXPECT_LT(std::fabs(mean), 0.01 * info.level);  // no offset to thump at start and stop
        EXPECT_GE(info.maxCopies, 1);
        // Effects are short; a music loop is a few bars.
        EXPECT_LE(bank.duration(id), info.music ? 12.0f : 2.0f);
        EXPECT_EQ(info.music, s >= static_cast<int>(kFirstMusicLoop));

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
    EXPECT_EQ(names.size(), static_cast<size_t>(kSoundCount));
    EXPECT_STREQ(SoundName(SoundId::Count), "?");
}

TEST(SoundBankTest, MusicLoopsSitUnderTheEffectsNeverDropOutAndEveryIndexHasOne) {
    const SoundBank& bank = SoundBank::Shared();
    constexpr int kWindow = kAudioSampleRate / 20;  // 50 ms
    for (int i = 0; i < kMusicLoopCount; ++i) {
        const SoundId id = MusicLoop(i);
        SCOPED_TRACE(SoundName(id));
        const SoundInfo& info = bank.info(id);
        EXPECT_TRUE(info.loop);
        EXPECT_TRUE(info.playsWhilePaused);
        EXPECT_EQ(info.maxCopies, 1);
        // Quieter than every effect the game plays over it at full volume.
        EXPECT_LT(info.level, bank.info(SoundId::RopeCreak).level);
        EXPECT_LT(info.level, bank.info(SoundId::BurstPop).level / 3.0f);
        // Always something sounding: no 50 ms stretch (the loop's wrap included) more than 30 dB below
        // the loop's own level.
        const auto x = bank.samples(id);
        double total = 0.0;
        for (float v : x) total += static_cast<double>(v) * v;
        const double rms = std::sqrt(total / static_cast<double>(x.size()));
        double quietest = 1.0;
        for (size_t start = 0; start < x.size(); start += kWindow / 2) {
            double sum = 0.0;
            for (int k = 0; k < kWindow; ++k) {
                const float v = x[(start + k) % x.size()];
                sum += static_cast<double>(v) * v;
            }
            quietest = std::min(quietest, std::sqrt(sum / kWindow));
        }
        EXPECT_GT(20.0 * std::log10(quietest / rms), -30.0);
    }
    // Every index, however large or negative, wraps onto a loop; neighbours differ.
    for (int index :
         {-9, -1, 0, 1, 2, 3, 4, 5, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(index);
        const SoundId id = MusicLoop(index);
        EXPECT_TRUE(bank.info(id).music);
        EXPECT_NE(MusicLoop(index + (index < std::numeric_limits<int>::max() ? 1 : -1)), id);
    }
    EXPECT_EQ(MusicLoop(-1), MusicLoop(kMusicLoopCount - 1));
    EXPECT_EQ(MusicLoop(kMusicLoopCount), MusicLoop(0));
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
