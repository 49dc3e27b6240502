// RecordingAudioBackend: the headless backend. It opens no device; it keeps every sound played and
// every haptic pulse sent, with their frames and times, and can keep the mixed output in memory
// (tests) and write it to a WAV file (the runner's --audio-out). Clocked by the game, so the same
// run gives the same record and the same samples.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/wav_writer.h"

namespace pulpline {

class RecordingAudioBackend : public AudioBackend {
  public:
    RecordingAudioBackend();

    // Sends the mixed output to `path` from now on; false with `error` when it cannot be created.
    bool WriteWav(const std::string& path, std::string& error);
    // Completes the WAV file; false if writing it failed. The destructor closes it too.
    bool FinishWav();
    // Keeps the mixed output in `samples`.
    void KeepSamples(bool keep) { keepSamples_ = keep; }

    bool wantsSamples() const override { return keepSamples_ || wav_.isOpen(); }
    void Write(const float* samples, int count) override;
    void OnPlay(const PlayEvent& event) override { plays.push_back(event); }
    void OnHaptic(const HapticEvent& event) override { haptics.push_back(event); }

    // How many times `sound` was played.
    int Count(SoundId sound) const;
    const WavWriter& wav() const { return wav_; }

    std::vector<PlayEvent> plays;
    std::vector<HapticEvent> haptics;
    std::vector<float> samples;

  private:
    WavWriter wav_;
    bool keepSamples_ = false;
};

}  // namespace pulpline
