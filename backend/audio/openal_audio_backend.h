// OpenAlAudioBackend: the desktop's sound device. It opens OpenAL's default device and streams the
// mixer's output to one source through a short queue of buffers, refilled by a thread of its own
// (about 46 ms of latency). Haptics do nothing: a desktop has no vibrator. Open fails quietly when
// there is no device (a server, CI): the app then runs without one.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "engine/audio/audio_backend.h"

namespace pulpline {

class OpenAlAudioBackend : public AudioBackend {
  public:
    OpenAlAudioBackend();
    ~OpenAlAudioBackend() override;
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

    // Opens the default device; false, printing nothing, when there is none or it will not play.
    bool Open();
    bool isOpen() const;

    bool pullsSamples() const override { return true; }
    void Start(Audio& audio) override;
    void Stop() override;

  private:
    struct Device;
    void Feed();
    void Close();

    std::unique_ptr<Device> device_;
    Audio* audio_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace pulpline
