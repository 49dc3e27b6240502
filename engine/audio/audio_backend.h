// AudioBackend: where the mixed sound and the haptic pulses go. Two kinds:
//  - a device (OpenAL) pulls mixed samples on its own clock, from its own thread, through
//    Audio::Render; pullsSamples() is true and Start/Stop bracket the pulling;
//  - a clocked backend (headless) is handed the samples of each stretch of game time through Write,
//    if it wants them at all (a WAV file), so a headless run's sound is exactly reproducible.
// Both hear of each sound that started and of each haptic pulse. Calls other than the device's own
// pulling come from the game's thread.
#pragma once

#include "engine/audio/audio_events.h"

namespace pulpline {

class Audio;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual bool pullsSamples() const { return false; }
    // When installed on `audio` / before it is removed: a device starts and stops pulling here.
    virtual void Start(Audio& /*audio*/) {}
    virtual void Stop() {}

    // Clocked backends: whether Write is wanted (otherwise the mixer may skip silent stretches).
    virtual bool wantsSamples() const { return false; }
    // The next `count` mono samples in [-1, 1] at kAudioSampleRate.
    virtual void Write(const float* /*samples*/, int /*count*/) {}

    virtual void OnPlay(const PlayEvent& /*event*/) {}
    // A device with a vibrator buzzes here; the desktop has none.
    virtual void OnHaptic(const HapticEvent& /*event*/) {}
};

}  // namespace pulpline
