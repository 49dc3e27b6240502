// Limiter: the master bus's last stage. The gain drops at once to whatever keeps a sample under the
// ceiling and recovers slowly (about 80 ms), so the output never clips however many loud voices
// pile up, and a single loud hit ducks the rest for a moment instead of being squared off.
#pragma once

#include <algorithm>
#include <cmath>

namespace pulpline {

class Limiter {
  public:
    static constexpr float kCeiling = 0.891f;  // -1 dBFS

    // In place; samples may be anything finite.
    void Process(float* samples, int count) {
        for (int i = 0; i < count; ++i) {
            // Recover first, then check, so the recovered gain can never push a sample over.
            gain_ += (1.0f - gain_) * kRelease;
            const float a = std::fabs(samples[i]);
            if (a * gain_ > kCeiling) gain_ = kCeiling / a;
            // The clamp only catches the last bit of rounding in the division.
            samples[i] = std::clamp(samples[i] * gain_, -kCeiling, kCeiling);
        }
    }
    // After a long silence: fully recovered.
    void Reset() { gain_ = 1.0f; }
    // 1 when idle; below 1 while reducing.
    float gain() const { return gain_; }

  private:
    static constexpr float kRelease = 0.00028f;  // per sample: ~80 ms to recover at 44.1 kHz
    float gain_ = 1.0f;
};

}  // namespace pulpline
