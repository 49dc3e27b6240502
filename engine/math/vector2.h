// 2D float vector (interface positions, joystick directions).
#pragma once

#include <cmath>

namespace pulpline {

// Holds two floats as a plain value: the operators return new vectors and the compound forms
// assign that result back. Every length goes through sqrMagnitude, so magnitude, normalized,
// ClampMagnitude and Distance agree on one formula. Equality is exact per component, with no
// tolerance.
struct Vector2 {
    float x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float m = magnitude();
        // Lengths of 1e-5 or less give the zero vector instead of a unit one: (3, 4) becomes (0.6,
        // 0.8), (0, 0) stays (0, 0).
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    // Shortens the vector to maxLength when it is longer.
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float m = v.magnitude();
        // With maxLength 5, (6, 8) has length 10 and becomes (3, 4). The m > 0 test keeps a
        // negative maxLength from causing a division by zero.
        return m > maxLength && m > 0.0f ? Vector2{v.x / m * maxLength, v.y / m * maxLength} : v;
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector2&) const = default;
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace pulpline
