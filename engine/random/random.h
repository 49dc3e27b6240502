// Random: a small seedable generator (PCG32) and the uniform draws the game names. One global stream
// serves the game, seeded by the runtime (the runner's --seed), so a headless run is reproducible.
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace pulpline {

class Rng {
  public:
    explicit Rng(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Uniform in [0, 1].
    float NextFloat01Inclusive();
    // Uniform integer in [0, bound) for bound > 0; 0 otherwise.
    uint32_t NextBelow(uint32_t bound);

  private:
    uint64_t state_ = 0, inc_ = 0;
};

class Random {
  public:
    static void InitState(uint64_t seed);
    static Rng& generator();
    // Uniform float in [min, max], both bounds included.
    static float Range(float min, float max);
    // Uniform integer in [min, max): max excluded; returns min when max <= min.
    static int Range(int min, int max);
    static float value();  // [0, 1]
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();
};

}  // namespace pulpline
