// Internal to engine/audio: how each sound is synthesised. SoundBank calls this once per sound.
#pragma once

#include <vector>

#include "engine/audio/sound_id.h"

namespace pulpline {

// The samples of `id` at kAudioSampleRate, peak 1. A loop's last sample flows into its first; a
// ratchet's buffer is one click.
std::vector<float> BakeSound(SoundId id);

}  // namespace pulpline
