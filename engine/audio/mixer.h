// Mixer: the voices and the master bus. A fixed pool of kVoiceCount voices plays the bank's baked
// sounds, each with its own volume, pitch and (ratchets) click rate; the bus applies the master
// volume and the Limiter. Nothing is allocated once the mixer exists. Every volume change, stop and
// pause is ramped over kRampSamples so nothing clicks. Not thread-safe: Audio guards it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/audio/limiter.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/sound_id.h"

namespace pulpline {

// A playing voice, for changing or stopping it later. Reads as not playing once its voice has ended
// or been given to another sound; an empty handle (from a refused Play) is never playing.
struct SoundHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0: empty
    explicit operator bool() const { return generation != 0; }
    bool operator==(const SoundHandle&) const = default;
};

class Mixer {
  public:
    static constexpr int kVoiceCount = 32;
    static constexpr int kRampSamples = 256;  // about 6 ms
    static constexpr float kMaxVolume = 2.0f;
    static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;
    static constexpr float kMaxRate = 3.0f;

    explicit Mixer(const SoundBank& bank = SoundBank::Shared());

    // What Play makes of the volume and pitch it is given (out of range: clamped; not finite: 1).
    static float ClampVolume(float volume);
    static float ClampPitch(float pitch);

    // Starts `sound` at `volume` (0 to 2, usually 0 to 1, times the sound's baked level) and `pitch`
    // (a playback rate, 0.25 to 4: 2 is an octave up and half as long). A sound already sounding
    // its cap of copies fades its oldest copy out; a full pool hands over a fading voice, else the
    // oldest one-shot. Refused (empty handle): a gameplay sound while paused, a pool full of loops.
    SoundHandle Play(SoundId sound, float volume = 1.0f, float pitch = 1.0f);
    // Fades the voice out (a loop's only way to end).
    void Stop(SoundHandle handle);
    void StopAll();
    // Fades out every music loop (the music setting switched off).
    void StopMusic();
    void SetVolume(SoundHandle handle, float volume);
    void SetPitch(SoundHandle handle, float pitch);
    // Ratchets: clicks per second relative to the baked rate, 0 (none) to 3. Others ignore it.
    void SetRate(SoundHandle handle, float rate);

    // 0 to 1, ramped.
    void SetMasterVolume(float volume);
    // Sound off: the bus fades to silence; voices go on (a loop is still there when sound returns).
    void SetMuted(bool muted);
    // Gameplay voices fade out and hold their place until resumed, and new gameplay sounds are
    // refused; interface sounds (button clicks) play on.
    void SetPaused(bool paused);

    // Mixes the next `count` samples into `out` (overwritten), limited to below full scale.
    void Mix(float* out, int count);
    // Moves the clock on by `count` samples without output, cheaply: for a stretch nobody hears.
    // Voices end, wrap and finish their fades as they would have; the limiter rests.
    void Skip(long long count);

    bool IsPlaying(SoundHandle handle) const;
    // Voices in use, fading ones included.
    int activeVoices() const;
    // Copies of `sound` that count against its cap (fading ones do not).
    int copiesOf(SoundId sound) const;
    float masterVolume() const { return masterVolume_; }
    bool muted() const { return muted_; }
    bool paused() const { return paused_; }
    float limiterGain() const { return limiter_.gain(); }
    const SoundBank& bank() const { return bank_; }

  private:
    struct Voice {
        const float* data = nullptr;
        int length = 0;
        double pos = 0.0;  // in baked samples
        float pitch = 1.0f, rate = 1.0f;
        float volume = 1.0f;  // asked for
        float gain = 0.0f, target = 0.0f, gainStep = 0.0f;
        int rampLeft = 0;
        int grainPeriod = 0;
        double grainClock = 0.0;
        uint64_t order = 0;  // start order: the oldest has the smallest
        uint32_t generation = 0;
        SoundId sound = SoundId::Count;
        bool active = false, loop = false, playsWhilePaused = false;
        bool stopping = false, held = false, frozen = false;
        bool altClick = false;
    };

    Voice* Find(SoundHandle handle);
    const Voice* Find(SoundHandle handle) const;
    Voice* FreeSlot();
    void BeginStop(Voice& v);
    void Retarget(Voice& v);
    // Advances a ramp one sample; false once the voice has faded out of hearing (ended or frozen).
    bool StepRamp(Voice& v);
    void MixSampled(Voice& v, float* out, int count);
    void MixGrains(Voice& v, float* out, int count);
    void RetargetMaster();

    const SoundBank& bank_;
    std::array<Voice, kVoiceCount> voices_{};
    uint64_t nextOrder_ = 1;
    uint32_t nextGeneration_ = 1;
    float masterVolume_ = 1.0f;
    float master_ = 1.0f, masterTarget_ = 1.0f, masterStep_ = 0.0f;
    int masterRamp_ = 0;
    bool muted_ = false, paused_ = false;
    Limiter limiter_;
};

}  // namespace pulpline
