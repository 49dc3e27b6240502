// WebAudioBackend: sound and haptics in the browser (browser build only).
// - Sound: Emscripten's OpenAL over Web Audio, streamed by OpenAlAudioBackend without a thread and
//   refilled by Pump: from the page's frame loop, and from a timer every kRefillMs between frames, so
//   a page drawing few frames a second (a slow GPU) still keeps the queue full. The queue outlasts
//   a refill and Emscripten's own 25 ms scheduling tick (8 blocks, 93 ms).
// - Hidden page: the context is suspended (nothing plays, nothing is mixed) and resumed when the
//   page is shown again, if it ran before.
// - Unlock: a browser keeps the AudioContext suspended until the page is touched, clicked or typed
//   on. Every such gesture resumes it; a touch counts once the finger lifts (touchend, pointerup),
//   so a first drag on the joystick is heard from its release on. Until the context runs, the mix is
//   pulled at the wall clock's pace and dropped, so sounds started meanwhile end on time instead of
//   all playing at the unlock.
// - Without Web Audio (or if the context cannot be made) nothing pulls: the game runs silent on its
//   own clock, and haptics still work.
// - Haptics: navigator.vibrate for the pulse's length, where the browser has it and the page has
//   been touched (before that the browser would refuse it with a console notice).
#pragma once

#include <array>
#include <string>

#include "backend/audio/openal_audio_backend.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_id.h"

namespace pulpline::web {

class WebAudioBackend : public AudioBackend {
  public:
    static constexpr int kQueuedBlocks = 8;
    static constexpr double kRefillMs = 10.0;
    // The longest stretch one Pump drops while the context waits (a hidden tab's stall is cut to it).
    static constexpr double kMaxDropSeconds = 0.25;

    // Opens the device (an AudioContext, suspended until a gesture) when the browser has Web Audio.
    WebAudioBackend();
    ~WebAudioBackend() override;

    bool pullsSamples() const override { return device_.isOpen(); }
    void Start(Audio& audio) override;
    void Stop() override;
    void OnPlay(const PlayEvent& event) override;
    void OnHaptic(const HapticEvent& event) override;

    // Once a frame, on the main thread: refills the stream while the context runs, else drops the
    // mix up to now.
    void Pump();
    // The page was hidden or shown again.
    void SetPageHidden(bool hidden);

    // ---- read-out ----
    // The AudioContext's state ("suspended", "running", "interrupted", "closed"), "none" without one.
    std::string contextState() const;
    // How long the context has played (it stands still while suspended).
    double contextSeconds() const;
    bool streaming() const { return device_.isStarted(); }
    const OpenAlAudioBackend& device() const { return device_; }
    // Sounds started, and those started while the context ran (heard, unless sound is off).
    int played(SoundId sound) const { return played_[Index(sound)]; }
    int heard(SoundId sound) const { return heard_[Index(sound)]; }
    int pulses(HapticPulse pulse) const { return pulse == HapticPulse::Strong ? strong_ : light_; }
    // Pulses handed to navigator.vibrate.
    int vibrations() const { return vibrations_; }

  private:
    static int Index(SoundId sound) {
        const int i = static_cast<int>(sound);
        return i >= 0 && i < kSoundCount ? i : kSoundCount;
    }
    void Drop(double now);
    static void OnRefillTimer(void* self);

    OpenAlAudioBackend device_{false, kQueuedBlocks};
    Audio* audio_ = nullptr;
    bool running_ = false;  // the context ran at the last Pump
    bool hidden_ = false;
    long refillTimer_ = 0;    // emscripten_set_interval's id, 0 when none
    double droppedTo_ = 0.0;  // milliseconds (emscripten_get_now) the mix was dropped up to
    double dropOwed_ = 0.0;   // samples owed, fractional part kept
    std::array<float, OpenAlAudioBackend::kBlockSamples> scratch_{};
    std::array<int, kSoundCount + 1> played_{}, heard_{};
    int light_ = 0, strong_ = 0, vibrations_ = 0;
};

}  // namespace pulpline::web
