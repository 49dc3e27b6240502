// GeneratorRandom: the level generator's own random numbers, in integers only (splitmix64), so a
// seed gives the same draws on every compiler, standard library and in the browser. The standard
// library's distributions differ between libstdc++ and libc++, and the game's own stream is shared
// with play.
#pragma once

#include <cstdint>

namespace pulpline {

class GeneratorRandom {
  public:
    explicit GeneratorRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound); 0 for bound <= 0. The modulo's bias is below 2^-40 for our bounds.
    int Below(int bound) { return bound <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(bound)); }
    // Uniform in [lo, hi], both included.
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + Below(hi - lo + 1); }
    // True `percent` times in a hundred.
    bool Chance(int percent) { return Below(100) < percent; }

  private:
    uint64_t state_;
};

}  // namespace pulpline
