// Audio: sounds and haptics, one per runtime (Runtime::Service<Audio>()). The game plays the
// bank's sounds by SoundId and sends haptic pulses; the settings (sound on/off, music on/off, haptics on/off,
// master volume, pause) apply at once. Mixing is our own (Mixer), so what a headless run writes to
// its WAV file is the very signal a device plays. Where the result goes is the backend the app
// installs: a device (OpenAL) pulling samples from its own thread, or a clocked backend (headless)
// fed in step with the runtime's unscaled clock; with none, sounds run silently. The game includes
// this header only, never a backend's.
//
// Clock: without a device, the mixer follows the runtime's unscaled time (frames x frame time in a
// headless run). Every call catches the mixer up first, so a sound played in a frame starts at that
// frame's time; the runner calls Update() after each frame so the output keeps pace.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_events.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/sound_id.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class Audio : public Service {
  public:
    static constexpr int kChunkSamples = 1024;

    // Uses the shared, baked bank (baking it on first use) and the clock of the runtime that is
    // current when it is made (Runtime::Service makes it on first use).
    Audio();
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // ---- sounds ----
    // Starts `sound`: volume 0 to 2 (usually 0 to 1) on top of its baked level, pitch as a playback
    // rate (1 as baked, 0.5 an octave down, 0.25 to 4). Loops play until Stop. Refused (empty
    // handle, nothing reported): sound off, a gameplay sound while paused, music while music is off.
    SoundHandle Play(SoundId sound, float volume = 1.0f, float pitch = 1.0f);
    // Fades out (about 6 ms).
    void Stop(SoundHandle handle);
    void StopAll();
    // For loops that follow the game: rope creak by strain, squish by squeeze, whirr by spin.
    void SetVolume(SoundHandle handle, float volume);
    void SetPitch(SoundHandle handle, float pitch);
    // RopePayOut: clicks per second relative to 14 a second, 0 (none) to 3; others ignore it.
    void SetRate(SoundHandle handle, float rate);
    bool IsPlaying(SoundHandle handle) const;

    // ---- music across scenes ----
    // A scene going away may leave its tune playing for the next one (a retry reloads the scene, and
    // the tune should not start over); the next scene takes it back if it wants the same tune.
    void LeaveMusic(SoundHandle handle, SoundId tune);
    // The left tune's handle when it is `tune` and still playing; any other left tune is stopped.
    SoundHandle TakeMusic(SoundId tune);

    // ---- haptics ----
    // A buzz (HapticMilliseconds long); nothing when haptics are off.
    void Haptic(HapticPulse pulse);

    // ---- settings ----
    // Off: the output fades to silence and new sounds are refused; loops already running go on
    // silently, so they are heard again when sound comes back.
    void SetSoundEnabled(bool enabled);
    bool soundEnabled() const { return soundEnabled_; }
    // Music off: music loops fade out and are refused until it is on again; the effects play on.
    void SetMusicEnabled(bool enabled);
    bool musicEnabled() const { return musicEnabled_; }
    void SetHapticsEnabled(bool enabled) { hapticsEnabled_ = enabled; }
    bool hapticsEnabled() const { return hapticsEnabled_; }
    // 0 to 1.
    void SetMasterVolume(float volume);
    float masterVolume() const;
    // Paused: gameplay sounds hold where they are and new ones are refused; button clicks play on.
    void SetPaused(bool paused);
    bool paused() const;

    // ---- output ----
    // Installs `backend` (null: none), stopping the previous one first. A device starts pulling.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() { return backend_.get(); }
    // Clocked output: mixes up to the runtime's unscaled time and hands the samples to the
    // backend. The headless runner calls it after every frame; a device ignores it.
    void Update();
    // Device output: the next `count` samples, from the device's thread.
    void Render(float* out, int count);
    // Samples produced since start (the clocked output's length).
    long long samplesMixed() const;

    // For tests and benchmarks.
    const Mixer& mixer() const { return mixer_; }
    const SoundBank& bank() const { return mixer_.bank(); }

  private:
    long long ClockTarget() const;
    // Brings the clocked output up to now; mutex_ held.
    void CatchUp();

    Runtime* runtime_ = nullptr;
    mutable std::mutex mutex_;
    Mixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    bool pulling_ = false;
    bool soundEnabled_ = true, musicEnabled_ = true, hapticsEnabled_ = true;
    long long mixed_ = 0;
    SoundHandle leftMusic_;
    SoundId leftTune_ = SoundId::Count;
    std::array<float, kChunkSamples> chunk_{};
};

}  // namespace pulpline
