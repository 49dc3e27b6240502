// Scalar helpers the game names: clamp, lerp, the game's "approximately" rule, repeat, ping-pong,
// smooth-damp and move-towards. Angles are degrees unless a name says radians.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace pulpline {

namespace Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Equal within the larger of a millionth of the larger magnitude and eight of the smallest subnormal.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// x wrapped into [0, length].
inline float Repeat(float x, float length) {
    return Clamp(x - std::floor(x / length) * length, 0.0f, length);
}

// Goes 0 -> length -> 0 as x runs over 2 * length.
inline float PingPong(float x, float length) {
    x = Repeat(x, length * 2.0f);
    return length - std::fabs(x - length);
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Critically damped spring toward target; velocity is carried between calls.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = Infinity) {
    // No time, no move; the overshoot guard below would divide by it.
    if (deltaTime <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float result = target + (change + temp) * exp;
    if ((original - current > 0.0f) == (result > original)) {
        result = original;
        velocity = (result - original) / deltaTime;
    }
    return result;
}

}  // namespace Mathf

}  // namespace pulpline
