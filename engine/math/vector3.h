// 3D float vector. World space is left-handed: x right, y up, z forward.
#pragma once

#include <cmath>

#include "engine/math/mathf.h"

namespace pulpline {

// Holds three floats as a plain value, with arithmetic that returns new vectors and static helpers
// for directions, distances and gradual movement. Helpers that divide by a length test for
// near-zero input first and fall back to a fixed result. Scalar clamping and damping are left to
// Mathf, and nothing is remembered here between calls, so SmoothDamp needs its velocity kept by
// the caller.
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        const float m = magnitude();
        // A vector too short to have a reliable direction gives zero, so the result is not always
        // of unit length.
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3&) const = default;
    // The index is not range-checked: anything other than 0 or 1 selects z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        // Argument order sets the sign: Cross(right, up) is (0, 0, 1), which is forward, and
        // Cross(up, right) is back.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    // t may run past either end: from x = 0 to x = 10, t = 1.5 gives 15 here, while Lerp stops at
    // 10.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float m = v.magnitude();
        return m > maxLength && m > 0.0f ? v * (maxLength / m) : v;
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
        const float n2 = normal.sqrMagnitude();
        // Dividing by the squared length means the normal need not be unit length. For v = (1, 2,
        // 0) and normal (0, 2, 0), 4 / 4 of the normal is removed, leaving (1, 0, 0).
        return n2 < 1e-12f ? v : v - normal * (Dot(v, normal) / n2);
    }
    // Unsigned angle in degrees.
    static float Angle(Vector3 a, Vector3 b) {
        const float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        // Rounding can push the cosine of parallel vectors slightly past 1, where acos would
        // return NaN, hence the clamp.
        return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        const Vector3 d = target - current;
        const float m = d.magnitude();
        // Returning the target itself prevents overshoot and lets callers compare for arrival:
        // from 0 to 10 with maxDelta 4 the steps are 4, 8, 10.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    // Critically damped spring per axis; velocity is carried between calls.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity) {
        // Each axis gets its own velocity component by reference, and maxSpeed is passed to each
        // axis separately, not applied to the vector's length.
        return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
                Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
                Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
    }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

inline bool Approximately(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
    // Both sides are squared to avoid a square root; the tolerance is a distance, not a
    // per-component limit.
    return (a - b).sqrMagnitude() <= tolerance * tolerance;
}

}  // namespace pulpline
