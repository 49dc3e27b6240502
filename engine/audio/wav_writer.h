// WavWriter: streams mono float samples into a 16-bit PCM WAV file. The header is written at once
// with sizes of zero and patched by Close, so a file is valid whenever Close has run (the
// destructor closes too). Samples are clamped to [-1, 1] and rounded to the nearest step.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pulpline {

class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or replaces) `path`; false with `error` set when it cannot be written.
    bool Open(const std::string& path, int sampleRate, std::string& error);
    void Write(const float* samples, int count);
    // Patches the header; false if any write failed. Safe to call twice.
    bool Close();

    bool isOpen() const { return file_ != nullptr; }
    long long samplesWritten() const { return written_; }
    // The 16-bit value a float sample becomes.
    static int16_t ToPcm(float sample);

  private:
    void Flush();

    std::FILE* file_ = nullptr;
    long long written_ = 0;
    int sampleRate_ = 0;
    bool failed_ = false;
    std::array<int16_t, 4096> pending_{};
    int pendingCount_ = 0;
};

}  // namespace pulpline
