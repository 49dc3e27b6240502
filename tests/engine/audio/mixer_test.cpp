/*
 * Drives a Mixer with no audio device: each test starts sounds, pulls samples through Mix and
 * checks both the output and what the handles report. Time passes only as samples are pulled or
 * skipped, so counts built from kRampSamples and kAudioSampleRate take the place of waiting. Some
 * tests run a second mixer as a reference, which has to be given the same sound and advanced by
 * the same number of samples for the two outputs to be comparable. Caps, levels and loop flags are
 * mostly read from the bank rather than written here.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/audio_format.h"

namespace pulpline {
namespace {

std::vector<float> Render(Mixer& m, int count) {
    std::vector<float> out(count);
    m.Mix(out.data(), count);
    return out;
}

// Largest absolute sample in [from, to), with `to` cut to the vector's size. An empty range gives
// 0, so a check for silence needs a buffer longer than `from` to mean anything.
float Peak(const std::vector<float>& v, size_t from = 0, size_t to = std::numeric_limits<size_t>::max()) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

// Samples a one-shot sounds for at `pitch`, counted until its handle stops playing.
int SoundingSamples(SoundId sound, float pitch) {
    Mixer m;
    const SoundHandle h = m.Play(sound, 1.0f, pitch);
    int n = 0;
    float one = 0.0f;
    // Pulling one sample at a time makes the count exact. The limit of ten seconds ends the loop
    // if the sound never stops by itself.
    while (m.IsPlaying(h) && n < 10 * kAudioSampleRate) {
        m.Mix(&one, 1);
        ++n;
    }
    return n;
}

TEST(MixerTest, ACopyBeyondTheCapFadesTheOldestOutAndTheVoiceIsReused) {
    Mixer m;
    const int cap = m.bank().info(SoundId::BurstPop).maxCopies;
    std::vector<SoundHandle> handles;
    // With a cap of 4 this makes seven handles: 0 to 2 are pushed out by the last three plays and
    // 3 to 6 go on. All seven voices count as active until the fades are over.
    for (int i = 0; i < cap + 3; ++i) handles.push_back(m.Play(SoundId::BurstPop));
    EXPECT_EQ(m.copiesOf(SoundId::BurstPop), cap);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.IsPlaying(handles[i])) << i;
    for (int i = 3; i < cap + 3; ++i) EXPECT_TRUE(m.IsPlaying(handles[i])) << i;
    // The faded copies hold their voices only for the fade.
    EXPECT_EQ(m.activeVoices(), cap + 3);
    // One sample more than the ramp lets the fades finish and their voices come free. The copies
    // still playing must outlast this, or they would drop out of the count too.
    Render(m, Mixer::kRampSamples + 1);
    EXPECT_EQ(m.activeVoices(), cap);

    // A stale handle never reaches the sound that now has its voice.
    const SoundHandle stale = handles[0];
    // Far more starts than the cap, so that freed voices are taken again, among them the one
    // handles[0] once named. Had Stop reached a click through the stale handle, the count of
    // clicks below would fall under its cap.
    for (int i = 0; i < 40; ++i) m.Play(SoundId::ButtonClick);
    m.SetVolume(stale, 0.0f);
    m.Stop(stale);
    EXPECT_EQ(m.copiesOf(SoundId::ButtonClick), m.bank().info(SoundId::ButtonClick).maxCopies);
}

TEST(MixerTest, AFullPoolHandsOverTheOldestOneShotAndNeverALoop) {
    Mixer m;
    std::vector<SoundHandle> loops;
    // Loops go in first and so are the oldest voices in the pool. A rule that simply took the
    // oldest voice would pick one of them, and the last check would fail.
    for (int s = 0; s < kSoundCount; ++s) {
        const SoundId id = static_cast<SoundId>(s);
        if (!m.bank().info(id).loop) continue;
        for (int k = 0; k < m.bank().info(id).maxCopies; ++k) loops.push_back(m.Play(id));
    }
    std::vector<SoundHandle> shots;
    // Both loop conditions test for a full pool, so filling stops exactly at kVoiceCount. One play
    // more would already take the voice of shots.front() and spoil the check below.
    for (int s = 0; s < kSoundCount && m.activeVoices() < Mixer::kVoiceCount; ++s) {
        const SoundId id = static_cast<SoundId>(s);
        if (m.bank().info(id).loop) continue;
        for (int k = 0; k < m.bank().info(id).maxCopies && m.activeVoices() < Mixer::kVoiceCount; ++k)
            shots.push_back(m.Play(id));
    }
    ASSERT_EQ(m.activeVoices(), Mixer::kVoiceCount);
    ASSERT_FALSE(m.IsPlaying(m.Play(SoundId::Count)));  // not a sound: refused, nothing taken

    // ButtonClick is last in the bank, so it still has room under its cap.
    const SoundHandle extra = m.Play(SoundId::ButtonClick);
    EXPECT_TRUE(m.IsPlaying(extra));
    EXPECT_EQ(m.activeVoices(), Mixer::kVoiceCount);
    EXPECT_FALSE(m.IsPlaying(shots.front()));
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_TRUE(m.IsPlaying(shots[i])) << i;
    for (const SoundHandle& h : loops) EXPECT_TRUE(m.IsPlaying(h));
}

TEST(MixerTest, VolumeScalesAndPitchResamples) {
    const auto baked = Mixer().bank().samples(SoundId::CountdownBeep);
    // At double pitch each output sample moves two baked samples on. For 1,000 baked samples n is
    // 498 and the highest index read is 994, so no mixer reaches the end of the sound during the
    // comparison.
    const int n = static_cast<int>(baked.size()) / 2 - 2;

    Mixer full, half, octave;
    full.Play(SoundId::CountdownBeep, 1.0f);
    half.Play(SoundId::CountdownBeep, 0.5f);
    octave.Play(SoundId::CountdownBeep, 1.0f, 2.0f);
    const auto a = Render(full, n), b = Render(half, n), c = Render(octave, n);
    for (int i = 0; i < n; ++i) {
        // Quiet enough that the limiter leaves it alone: the output is the baked sound itself.
        ASSERT_FLOAT_EQ(a[i], baked[i]) << i;
        ASSERT_NEAR(b[i], 0.5f * baked[i], 1e-6f) << i;
        // At pitch 2 the read position falls on whole samples (0, 2, 4), so the result can be
        // compared with the baked data directly.
        ASSERT_FLOAT_EQ(c[i], baked[2 * i]) << i;
    }
    // Twice the speed lasts half as long; half the speed twice as long.
    const int length = static_cast<int>(baked.size());
    EXPECT_NEAR(SoundingSamples(SoundId::CountdownBeep, 2.0f), length / 2, 2);
    EXPECT_NEAR(SoundingSamples(SoundId::CountdownBeep, 0.5f), length * 2, 3);
}

// Each input goes through both clamps. Infinity is treated like NaN and becomes the neutral 1, not
// the maximum, while a finite 100 does go to the maximum. 1.5 lies inside both ranges and comes
// back unchanged.
TEST(MixerTest, VolumeAndPitchOutOfRangeAreClamped) {
    struct Case {
        float in, volume, pitch;
    } cases[] = {
        {-1.0f, 0.0f, Mixer::kMinPitch},
        {0.0f, 0.0f, Mixer::kMinPitch},
        {1.5f, 1.5f, 1.5f},
        {100.0f, Mixer::kMaxVolume, Mixer::kMaxPitch},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mixer::ClampVolume(c.in), c.volume) << c.in;
        EXPECT_FLOAT_EQ(Mixer::ClampPitch(c.in), c.pitch) << c.in;
    }
}

TEST(MixerTest, VolumeChangesAndStopsAreRampedNotStepped) {
    Mixer m, reference;
    const SoundHandle h = m.Play(SoundId::CutterWhirr);
    reference.Play(SoundId::CutterWhirr);
    // Both mixers advance by the same amount, so the loops are at the same position when the
    // volume changes. From there each sample of `a` should be the reference sample times the gain.
    Render(m, 4000);
    Render(reference, 4000);
    m.SetVolume(h, 0.2f);
    const int n = Mixer::kRampSamples + 100;
    const auto a = Render(m, n), b = Render(reference, n);
    for (int i = 0; i < n; ++i) {
        // The gain falls in a straight line from 1 to 0.2: halfway through the ramp it is 1 - 0.8
        // * 0.5 = 0.6, and from kRampSamples on it stays at 0.2.
        const float gain = i < Mixer::kRampSamples ? 1.0f - 0.8f * i / Mixer::kRampSamples : 0.2f;
        ASSERT_NEAR(a[i], b[i] * gain, 1e-5f) << i;
    }

    EXPECT_TRUE(m.IsPlaying(h));
    m.Stop(h);
    // The handle goes dead as soon as Stop is called, while its voice still sounds for the length
    // of the ramp. The checks below look for sound in the first ten samples, silence after the
    // ramp, and then a free voice.
    EXPECT_FALSE(m.IsPlaying(h));
    const auto fade = Render(m, Mixer::kRampSamples + 10);
    EXPECT_GT(Peak(fade, 0, 10), 0.0f);
    EXPECT_EQ(Peak(fade, Mixer::kRampSamples), 0.0f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(MixerTest, LoopsRunUntilStoppedAndOneShotsEndOnTheirOwn) {
    Mixer m;
    const SoundHandle loop = m.Play(SoundId::Flame);
    const SoundHandle shot = m.Play(SoundId::ButtonClick);
    Render(m, 5 * kAudioSampleRate);
    EXPECT_TRUE(m.IsPlaying(loop));
    EXPECT_FALSE(m.IsPlaying(shot));
    // A fresh block shows that the loop still makes sound and does not merely hold its handle.
    const auto still = Render(m, 2000);
    EXPECT_GT(Peak(still), 0.01f);
}

TEST(MixerTest, LimiterKeepsEveryVoiceAtFullVolumeBelowFullScale) {
    Mixer m;
    float loudest = 0.0f, sumOfPeaks = 0.0f;
    for (int s = 0; s < kSoundCount; ++s) {
        const SoundId id = static_cast<SoundId>(s);
        for (int k = 0; k < m.bank().info(id).maxCopies; ++k) {
            m.Play(id, Mixer::kMaxVolume);
            // The peak the mix could reach if every copy peaked at once. It has to be far above
            // full scale, or the limiter would have nothing to do and the test would prove little.
            sumOfPeaks += Mixer::kMaxVolume * m.bank().info(id).level;
        }
        loudest = std::max(loudest, m.bank().info(id).level);
    }
    ASSERT_GT(sumOfPeaks, 10.0f);
    const auto out = Render(m, 2 * kAudioSampleRate);
    EXPECT_LE(Peak(out), Limiter::kCeiling);
    EXPECT_GT(Peak(out), 0.8f * Limiter::kCeiling);  // limited, not squashed to nothing
    EXPECT_LT(m.limiterGain(), 1.0f);

    // Alone, even the loudest sound at full volume passes untouched.
    Mixer alone;
    alone.Play(SoundId::BombBlast);
    const auto blast = Render(alone, kAudioSampleRate);
    EXPECT_FLOAT_EQ(Peak(blast), alone.bank().info(SoundId::BombBlast).level);
    EXPECT_LT(loudest, Limiter::kCeiling);
}

TEST(MixerTest, MutedBusIsSilentWhileLoopsGoOn) {
    Mixer m;
    const SoundHandle loop = m.Play(SoundId::RopeCreak);
    Render(m, 1000);
    m.SetMuted(true);
    const auto off = Render(m, 5000);
    // Muting is ramped, so silence is only expected from kRampSamples on. The same holds for the
    // master volume below.
    EXPECT_EQ(Peak(off, Mixer::kRampSamples), 0.0f);
    EXPECT_TRUE(m.IsPlaying(loop));
    m.SetMuted(false);
    EXPECT_GT(Peak(Render(m, 5000)), 0.01f);

    m.SetMasterVolume(0.0f);
    EXPECT_EQ(Peak(Render(m, 5000), Mixer::kRampSamples), 0.0f);
}

TEST(MixerTest, PauseHoldsGameplayVoicesAndLetsClicksThrough) {
    Mixer m, reference;
    const SoundHandle loop = m.Play(SoundId::CutterWhirr);
    reference.Play(SoundId::CutterWhirr);
    Render(m, 3000);
    Render(reference, 3000);

    m.SetPaused(true);
    // While paused, a gameplay sound is refused with a handle that tests false. ButtonClick is
    // still accepted further down.
    EXPECT_FALSE(m.Play(SoundId::BurstPop));
    // The fade-out is rendered and thrown away, so the held block must be exactly zero from its
    // first sample.
    Render(m, Mixer::kRampSamples);
    const auto held = Render(m, 20000);
    EXPECT_EQ(Peak(held), 0.0f);
    EXPECT_TRUE(m.IsPlaying(loop));
    const SoundHandle click = m.Play(SoundId::ButtonClick);
    EXPECT_TRUE(click);
    EXPECT_GT(Peak(Render(m, 1000)), 0.05f);

    // Resumed, the loop carries on from where the fade-out left it, not 20,000 samples later.
    m.SetPaused(false);
    Render(m, 2000);
    // The loop in `m` moved on during the fade-out before it was held, so the reference needs
    // those kRampSamples as well. The 20,000 and 1,000 samples rendered while paused do not count.
    // The 2,000 after resuming also give the fade-in and the click time to end before the
    // comparison.
    Render(reference, Mixer::kRampSamples + 2000);
    const auto a = Render(m, 500), b = Render(reference, 500);
    for (int i = 0; i < 500; ++i) ASSERT_NEAR(a[i], b[i], 1e-5f) << i;
}

TEST(MixerTest, RatchetClicksFollowTheRate) {
    // Counts click onsets in one second: a rise out of silence.
    auto clicks = [](float rate) {
        Mixer m;
        const SoundHandle h = m.Play(SoundId::RopePayOut);
        m.SetRate(h, rate);
        const auto out = Render(m, kAudioSampleRate);
        // Starting with a long silence makes a click on the very first sample count.
        int n = 0, quiet = 1000;
        for (float v : out) {
            if (std::fabs(v) > 0.02f) {
                // The wave inside a click dips under the threshold for short spans, so only a gap
                // of more than 200 quiet samples starts a new one. Loud, 50 quiet, loud is one
                // click; with 3,000 quiet between them it is two.
                if (quiet > 200) ++n;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        return n;
    };
    EXPECT_EQ(clicks(0.0f), 1);  // the click it starts with, then none
    EXPECT_NEAR(clicks(1.0f), 14, 1);
    EXPECT_NEAR(clicks(2.0f), 28, 1);
    // A rate of 100 is held at kMaxRate, so the count stops growing there.
    EXPECT_NEAR(clicks(100.0f), 14 * Mixer::kMaxRate, 1);
}

TEST(MixerTest, SkipEndsOneShotsAndKeepsLoops) {
    Mixer m;
    const SoundHandle loop = m.Play(SoundId::BombFuse);
    const SoundHandle shot = m.Play(SoundId::WinFanfare);
    // The two skips bracket the fanfare's length: it must still play after one second and be over
    // after two.
    m.Skip(kAudioSampleRate);
    EXPECT_TRUE(m.IsPlaying(shot));
    m.Skip(kAudioSampleRate);
    EXPECT_FALSE(m.IsPlaying(shot));
    EXPECT_TRUE(m.IsPlaying(loop));
    m.Stop(loop);
    // One skipped sample must be enough to free the voice of the stopped loop.
    m.Skip(1);
    EXPECT_EQ(m.activeVoices(), 0);
}

}  // namespace
}  // namespace pulpline
