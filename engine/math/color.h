// Linear RGBA colour, each channel usually 0..1.
#pragma once

#include "engine/math/mathf.h"

namespace pulpline {

// Nothing in this type clamps the channels, so sums and products can leave 0..1. The default is
// opaque black, not clear.
struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    // From 0..255 channels, e.g. Color::Rgb(255, 200, 40).
    static constexpr Color Rgb(int r, int g, int b, int a = 255) {
        // The float divisor avoids integer division: 200 becomes about 0.784, not 0.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    static Color Lerp(Color x, Color y, float t) {
        // Clamping keeps the result between the two colours: t = 1.5 gives y here, while
        // LerpUnclamped goes half as far again past it.
        t = Mathf::Clamp01(t);
        return LerpUnclamped(x, y, t);
    }
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Alpha is scaled too, so halving white also makes it half transparent.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Compares channels exactly, so colours reached by different arithmetic may differ by
    // rounding.
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace pulpline
