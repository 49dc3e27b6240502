// The one output format of the sound system: mono floats in [-1, 1] at 44.1 kHz. Sounds are baked at
// this rate, the mixer runs at it, and both the WAV file and the device get it unchanged.
#pragma once

namespace pulpline {

constexpr int kAudioSampleRate = 44100;  // samples per second
constexpr int kAudioChannels = 1;

}  // namespace pulpline
