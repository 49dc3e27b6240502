// SoundBank: every sound of the game, synthesised once into sample buffers (mono, kAudioSampleRate)
// with how each one plays: loop or one-shot, how many copies may sound at once, whether a pause
// silences it, whether it is music. Baking all of them takes some tens of milliseconds, most of it the
// music; the shared bank is baked on first use and never changes after, so any thread may read it.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/audio/sound_id.h"

namespace pulpline {

struct SoundInfo {
    bool loop = false;              // plays until stopped
    int maxCopies = 2;              // a new copy beyond this fades the oldest one out
    bool playsWhilePaused = false;  // interface sounds: keep playing (and may start) while paused
    int grainPeriod = 0;            // samples between restarts at rate 1 (a ratchet's clicks); 0: none
    float level = 0.5f;             // peak the sound is baked to, before per-play volume
    bool music = false;             // a music loop: switched by the music setting, plays on while paused
};

class SoundBank {
  public:
    // Bakes every sound.
    SoundBank();
    // The bank every Audio service shares, baked on first use.
    static const SoundBank& Shared();

    const SoundInfo& info(SoundId id) const { return info_[Index(id)]; }
    std::span<const float> samples(SoundId id) const { return samples_[Index(id)]; }
    // Length of one pass (one-shots) or one loop turn, in seconds.
    float duration(SoundId id) const;

  private:
    static int Index(SoundId id) { return static_cast<int>(id) < kSoundCount ? static_cast<int>(id) : 0; }
    std::array<SoundInfo, kSoundCount> info_{};
    std::array<std::vector<float>, kSoundCount> samples_;
};

}  // namespace pulpline
