/*
 * Takes one mixed stream and passes each block on to an in-memory buffer, when keeping is switched
 * on, and to the WAV writer, while sound counts are read back from the recorded play events.
 */
#include "engine/audio/recording_audio_backend.h"

#include <algorithm>

#include "engine/audio/audio_format.h"

namespace pulpline {

RecordingAudioBackend::RecordingAudioBackend() {
    // Room for a long level's worth, so recording rarely has to grow mid-run.
    plays.reserve(4096);
    haptics.reserve(1024);
}

bool RecordingAudioBackend::WriteWav(const std::string& path, std::string& error) {
    return wav_.Open(path, kAudioSampleRate, error);
}

bool RecordingAudioBackend::FinishWav() { return wav_.Close(); }

void RecordingAudioBackend::Write(const float* data, int count) {
    // Appended, so successive blocks join into one continuous recording.
    if (keepSamples_) samples.insert(samples.end(), data, data + count);
    wav_.Write(data, count);
}

int RecordingAudioBackend::Count(SoundId sound) const {
    return static_cast<int>(
        std::count_if(plays.begin(), plays.end(), [sound](const PlayEvent& e) { return e.sound == sound; }));
}

}  // namespace pulpline
