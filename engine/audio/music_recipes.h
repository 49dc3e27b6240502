// Internal to engine/audio: the music loops, written as notes and synthesised like the effects (no
// audio files). SoundBank calls this once per loop.
#pragma once

#include <vector>

namespace pulpline {

// Loop `index` (0 to kMusicLoopCount - 1) at kAudioSampleRate, peak 1: four bars whose last sample
// flows into the first, the notes still ringing at the end carried over into the start.
std::vector<float> BakeMusic(int index);

}  // namespace pulpline
