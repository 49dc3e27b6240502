/*
 * Draws uniform numbers from 64 bits of state, stepped by a linear recurrence whose output is
 * scrambled. The static draws share one generator, so adding, dropping or reordering a draw shifts
 * the results after it. Draws that reject unsuitable values consume a varying number of steps.
 */
#include "engine/random/random.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

void Rng::Seed(uint64_t seed) {
    state_ = 0;
    // The increment is forced odd, which the recurrence needs for its full period of 2^64; seed 5
    // gives 11.
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed;
    NextU32();
}

uint32_t Rng::NextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Rng::NextFloat01Inclusive() {
    // 24 bits over [0, 2^24] inclusive so both ends can come out.
    const uint32_t v = NextBelow((1u << 24) + 1u);
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

uint32_t Rng::NextBelow(uint32_t bound) {
    if (bound == 0) return 0;
    // This is 2^32 mod bound: for bound 10 it is 6, so 0 to 5 are redrawn and the values left
    // divide evenly by 10.
    const uint32_t threshold = (0u - bound) % bound;  // rejection keeps it unbiased
    for (;;) {
        const uint32_t r = NextU32();
        if (r >= threshold) return r % bound;
    }
}

namespace {
Rng g_rng;
}

void Random::InitState(uint64_t seed) { g_rng.Seed(seed); }
Rng& Random::generator() { return g_rng; }

float Random::Range(float min, float max) {
    const float v = min + (max - min) * g_rng.NextFloat01Inclusive();
    // Rounding can land one step past a bound; both are included, neither is passed.
    return std::clamp(v, std::fmin(min, max), std::fmax(min, max));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    return min + static_cast<int>(g_rng.NextBelow(static_cast<uint32_t>(static_cast<int64_t>(max) - min)));
}

float Random::value() { return g_rng.NextFloat01Inclusive(); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        // Braces fix the order x, y, z. Redrawing cube points outside the ball keeps the density
        // even; about 52% pass.
        const Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        const Vector3 v = insideUnitSphere();
        const float m = v.magnitude();
        // A vector this short is redrawn, since dividing by a length near zero gives no usable
        // direction.
        if (m > 1e-4f) return v / m;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace pulpline
