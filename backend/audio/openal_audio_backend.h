// OpenAlAudioBackend: the desktop's sound device. It opens OpenAL's default device and streams the
// mixer's output to one source through a short queue of buffers (about 46 ms of latency), refilled
// by Pump: from a thread of its own, or, where there are no threads (the browser), from the main
// loop. Haptics do nothing: a desktop has no vibrator. Open fails quietly when there is no device
// (a server, CI): the app then runs without one.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "engine/audio/audio_backend.h"

namespace pulpline {

class OpenAlAudioBackend : public AudioBackend {
  public:
    // With `threaded` false, Start leaves the refilling to whoever calls Pump.
    explicit OpenAlAudioBackend(bool threaded = true);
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
    // 10 ms to stay ahead (a 60 Hz main loop is just too slow without a longer queue).
    void Pump();

  private:
    struct Device;
    void FillBuffer(unsigned buffer);
    void Close();

    std::unique_ptr<Device> device_;
    Audio* audio_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    bool threaded_ = true;
};

}  // namespace pulpline
