/*
 * Drives the Audio service of a Runtime in steps of 1/60 s and checks what comes out of it. Except
 * in the last test, a recording backend takes the place of a device: sounds or haptic pulses are
 * started between steps, then the recorded events and, where levels matter, the mixed samples are
 * read back. Each test builds its own runtime, so no state passes between them. Places in the
 * output are worked out from the number of frames stepped, so changing a Step call shifts the
 * sample ranges and frame numbers that later checks expect.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_format.h"
#include "engine/audio/recording_audio_backend.h"

namespace pulpline {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A runtime with the recording backend installed, stepped like the headless runner does.
struct AudioFixture {
    explicit AudioFixture(bool keepSamples = true) {
        auto backend = std::make_unique<RecordingAudioBackend>();
        backend->KeepSamples(keepSamples);
        // Taken before the move, which leaves backend null. Ownership passes on through
        // SetBackend, so recording only observes.
        recording = backend.get();
        audio.SetBackend(std::move(backend));
    }
    // Frame runs first so that the clock has moved on when Update is called. After n steps the
    // output is n frames long, which the ranges built with SampleAt rely on.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            rt.Frame(kFrame);
            audio.Update();
        }
    }
    // Loudest absolute sample in [from, to), cut off at the end of the recording. An empty or not
    // yet recorded range gives 0, so a silence check means something only once the run has passed
    // its end.
    float Peak(size_t from, size_t to) const {
        float p = 0.0f;
        for (size_t i = from; i < std::min(to, recording->samples.size()); ++i)
            p = std::max(p, std::fabs(recording->samples[i]));
        return p;
    }
    // The output position at which a frame count is reached. At 44100 samples a second a frame is
    // 735 samples, so frame 10 gives 7350. 1/60 has no exact float, so the product is rounded to
    // the nearest sample; cutting it could lose one.
    static size_t SampleAt(int frame) {
        return static_cast<size_t>(std::llround(frame * kFrame * kAudioSampleRate));
    }

    // Must stay ahead of audio, whose initialiser asks it for the service: members are initialised
    // in the order they are declared.
    Runtime rt;
    Audio& audio = rt.Service<Audio>();
    RecordingAudioBackend* recording = nullptr;
};

TEST(AudioTest, APlayIsRecordedWithItsFrameAndStartsAtThatFramesTime) {
    AudioFixture f;
    f.Step(10);
    // Read before Play, so the recorded time is compared with the clock at the call and not 20
    // frames later.
    const float playedAt = f.rt.time().unscaledTime;
    const SoundHandle h = f.audio.Play(SoundId::BurstPop, 0.8f, 1.25f);
    EXPECT_TRUE(f.audio.IsPlaying(h));
    f.Step(20);

    ASSERT_EQ(f.recording->plays.size(), 1u);
    const PlayEvent& e = f.recording->plays[0];
    EXPECT_EQ(e.sound, SoundId::BurstPop);
    EXPECT_EQ(e.frame, 10);
    EXPECT_FLOAT_EQ(e.time, playedAt);
    EXPECT_FLOAT_EQ(e.volume, 0.8f);
    EXPECT_FLOAT_EQ(e.pitch, 1.25f);

    // Silent up to the frame that played it, sounding within it.
    const size_t start = AudioFixture::SampleAt(10);
    EXPECT_EQ(f.Peak(0, start), 0.0f);
    EXPECT_GT(f.Peak(start, start + 100), 0.0f);
    EXPECT_GT(f.Peak(start, AudioFixture::SampleAt(11)), 0.3f);
    EXPECT_FALSE(f.audio.IsPlaying(h));  // a pop is over well within 20 frames
}

TEST(AudioTest, TheOutputIsAsLongAsTheRunAndTheSameRunGivesTheSameSamples) {
    // Returns a copy of the samples, made before the fixture and its backend go away. 5 + 30 + 85
    // steps make 120 frames, or 88200 samples. Volume and pitch change in mid-run so that their
    // effect has to repeat exactly too.
    auto run = [] {
        AudioFixture f;
        f.Step(5);
        f.audio.Play(SoundId::WinFanfare);
        const SoundHandle creak = f.audio.Play(SoundId::RopeCreak, 0.5f);
        f.Step(30);
        f.audio.SetVolume(creak, 1.0f);
        f.audio.SetPitch(creak, 1.3f);
        f.audio.Play(SoundId::BurstPop, 1.0f, 0.8f);
        f.Step(85);
        EXPECT_EQ(f.audio.samplesMixed(), AudioFixture::SampleAt(120));
        return f.recording->samples;
    };
    const std::vector<float> a = run(), b = run();
    EXPECT_EQ(a.size(), AudioFixture::SampleAt(120));
    EXPECT_EQ(a, b);
}

TEST(AudioTest, HapticPulsesAreRecordedUnlessSwitchedOff) {
    AudioFixture f(false);
    f.Step(3);
    f.audio.Haptic(HapticPulse::Light);
    f.Step(1);
    f.audio.Haptic(HapticPulse::Strong);
    // Both Strong pulses fall in frame 4, but only the one before the switch is recorded, so four
    // calls leave three entries.
    f.audio.SetHapticsEnabled(false);
    f.audio.Haptic(HapticPulse::Strong);
    f.Step(1);
    f.audio.SetHapticsEnabled(true);
    f.audio.Haptic(HapticPulse::Light);

    ASSERT_EQ(f.recording->haptics.size(), 3u);
    EXPECT_EQ(f.recording->haptics[0].pulse, HapticPulse::Light);
    EXPECT_EQ(f.recording->haptics[0].frame, 3);
    EXPECT_EQ(f.recording->haptics[0].milliseconds, HapticMilliseconds(HapticPulse::Light));
    EXPECT_EQ(f.recording->haptics[1].pulse, HapticPulse::Strong);
    EXPECT_EQ(f.recording->haptics[1].frame, 4);
    EXPECT_GT(f.recording->haptics[1].milliseconds, f.recording->haptics[0].milliseconds);
    EXPECT_EQ(f.recording->haptics[2].frame, 5);
    // Haptics are no sound: nothing was played.
    EXPECT_TRUE(f.recording->plays.empty());
}

TEST(AudioTest, SoundOffSilencesTheOutputAndRefusesNewSounds) {
    AudioFixture f;
    const SoundHandle loop = f.audio.Play(SoundId::Flame);
    f.Step(10);
    f.audio.SetSoundEnabled(false);
    EXPECT_FALSE(f.audio.soundEnabled());
    EXPECT_FALSE(f.audio.Play(SoundId::BombBlast));
    f.Step(60);
    // Only the flame counts: the refused blast gave a handle that tests false and left no record.
    EXPECT_EQ(f.recording->plays.size(), 1u);
    // After the fade (well under a frame), exact silence.
    EXPECT_EQ(f.Peak(AudioFixture::SampleAt(11), AudioFixture::SampleAt(70)), 0.0f);
    EXPECT_TRUE(f.audio.IsPlaying(loop));

    f.audio.SetSoundEnabled(true);
    EXPECT_TRUE(f.audio.Play(SoundId::BurstPop));
    f.Step(10);
    EXPECT_EQ(f.recording->plays.size(), 2u);
    EXPECT_GT(f.Peak(AudioFixture::SampleAt(70), AudioFixture::SampleAt(80)), 0.1f);
}

TEST(AudioTest, MusicOffFadesTheMusicOutAndRefusesItWhileTheEffectsPlayOn) {
    AudioFixture f;
    const SoundHandle music = f.audio.Play(SoundId::MusicBreezy);
    const SoundHandle whirr = f.audio.Play(SoundId::CutterWhirr);
    ASSERT_TRUE(music);
    f.Step(10);
    f.audio.SetMusicEnabled(false);
    EXPECT_FALSE(f.audio.musicEnabled());
    EXPECT_TRUE(f.audio.soundEnabled());
    // One frame is enough for the music's voice to end, not just fall silent. Sound off, in the
    // test above, keeps the loop's voice instead.
    f.Step(1);
    EXPECT_FALSE(f.audio.IsPlaying(music));
    EXPECT_TRUE(f.audio.IsPlaying(whirr));
    EXPECT_FALSE(f.audio.Play(MusicLoop(3)));
    EXPECT_TRUE(f.audio.Play(SoundId::BurstPop));
    f.Step(10);
    EXPECT_EQ(f.audio.mixer().copiesOf(SoundId::MusicBreezy), 0);
    // Paused, the music would play on; it stays refused while it is off.
    f.audio.SetPaused(true);
    EXPECT_FALSE(f.audio.Play(SoundId::MusicSunny));
    f.audio.SetMusicEnabled(true);
    const SoundHandle again = f.audio.Play(SoundId::MusicSunny);
    EXPECT_TRUE(again);
    f.Step(10);
    EXPECT_TRUE(f.audio.IsPlaying(again)) << "music is no gameplay sound: a pause does not hold it";
    // The music starts at frame 21 and the run ends at 31, where Peak cuts the range. Beginning at
    // 22 leaves the paused whirr a frame to fall silent, so the level measured is the music's.
    EXPECT_GT(f.Peak(AudioFixture::SampleAt(22), AudioFixture::SampleAt(32)), 0.01f);
}

TEST(AudioTest, NothingGameplaySoundsWhilePausedButClicks) {
    AudioFixture f;
    f.audio.Play(SoundId::CutterWhirr);
    f.Step(5);
    f.audio.SetPaused(true);
    EXPECT_TRUE(f.audio.paused());
    // Leaves the whirr a frame to fall silent, so the silence check starts at frame 6 and not 5.
    // It ends at 5 + 1 + 100 = 106.
    f.Step(1);
    EXPECT_FALSE(f.audio.Play(SoundId::BurstPop));
    f.Step(100);
    EXPECT_EQ(f.Peak(AudioFixture::SampleAt(6), AudioFixture::SampleAt(106)), 0.0f);
    EXPECT_TRUE(f.audio.Play(SoundId::ButtonClick));
    f.Step(2);
    EXPECT_GT(f.Peak(AudioFixture::SampleAt(106), AudioFixture::SampleAt(108)), 0.05f);
    f.audio.SetPaused(false);
    EXPECT_TRUE(f.audio.Play(SoundId::BurstPop));

    // The whirr, the click and the last pop; the pop tried during the pause is not in the record.
    ASSERT_EQ(f.recording->plays.size(), 3u);
    EXPECT_EQ(f.recording->plays[1].sound, SoundId::ButtonClick);
    EXPECT_EQ(f.recording->plays[2].sound, SoundId::BurstPop);
}

TEST(AudioTest, WithoutOutputTheGameClockStillEndsSounds) {
    // No backend and no Update calls (a window with no sound device): voices still end, so the
    // copy caps never fill up with sounds long over.
    Runtime rt;
    Audio& audio = rt.Service<Audio>();
    rt.Frame(kFrame);
    std::vector<SoundHandle> pops;
    for (int i = 0; i < 4; ++i) pops.push_back(audio.Play(SoundId::BurstPop));
    for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
    for (const SoundHandle& h : pops) EXPECT_FALSE(audio.IsPlaying(h));
    EXPECT_EQ(audio.mixer().activeVoices(), 0);
    // 1 + 60 frames of 735 samples, 44835 in all, count as mixed without an Update call.
    EXPECT_EQ(audio.samplesMixed(), AudioFixture::SampleAt(61));
}

}  // namespace
}  // namespace pulpline
