// OpenAlAudioBackend: the desktop's sound device. It opens OpenAL's default device and streams the
// mixer's output to one source through a short queue of buffers (4 blocks, about 46 ms of latency),
// refilled by Pump: from a thread of its own, or, where there are no threads (the browser), from the
// main loop, which wants a longer queue. Haptics do nothing: a desktop has no vibrator. Open fails
// quietly when there is no device (a server, CI): the app then runs without one.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "engine/audio/audio_backend.h"

namespace pulpline {

class OpenAlAudioBackend : public AudioBackend {
  public:
    static constexpr int kBlockSamples = 512;  // 11.6 ms each
    static constexpr int kMaxQueuedBlocks = 16;

    // With `threaded` false, Start leaves the refilling to whoever calls Pump. `queuedBlocks` (2 to
    // kMaxQueuedBlocks) is the latency: it must outlast the longest gap between two Pumps.
    explicit OpenAlAudioBackend(bool threaded = true, int queuedBlocks = 4);
    ~OpenAlAudioBackend() override;
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

    // Opens the default device; false, printing nothing, when there is none or it will not play.
    bool Open();
    bool isOpen() const;

    bool pullsSamples() const override { return true; }
    void Start(Audio& audio) override;
    void Stop() override;
    // Refills the buffers the device has played and restarts it after a stall. At least every
    // 10 ms to stay ahead with the default queue (a 60 Hz main loop needs a longer one).
    void Pump();
    bool isStarted() const { return running_; }

    // What reached the device so far: samples queued, and the loudest of them (0 to 1).
    long long samplesQueued() const { return samplesQueued_; }
    float peakQueued() const { return peakQueued_; }

  private:
    struct Device;
    void FillBuffer(unsigned buffer);
    void Close();

    std::unique_ptr<Device> device_;
    Audio* audio_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<long long> samplesQueued_{0};
    std::atomic<float> peakQueued_{0.0f};
    bool threaded_ = true;
    int queuedBlocks_ = 4;
};

}  // namespace pulpline
