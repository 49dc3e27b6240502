// SplashType: the kind of a splash; keys the splash pool.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

namespace pulpline {

enum class SplashType : int {
    FruitSplash = 0,
    FootPrintSplash = 1,
};

inline constexpr int kSplashTypeCount = 2;

inline constexpr std::array<std::string_view, kSplashTypeCount> kSplashTypeNames = {"FruitSplash",
                                                                                    "FootPrintSplash"};

// The value's name, e.g. "FootPrintSplash"; "?" for a number outside the list.
constexpr std::string_view ToString(SplashType value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < kSplashTypeCount ? kSplashTypeNames[i] : std::string_view("?");
}

// A stored number back to its kind; false (and `out` untouched) when it names none.
constexpr bool TryParseSplashType(int number, SplashType& out) {
    if (number < 0 || number >= kSplashTypeCount) return false;
    out = static_cast<SplashType>(number);
    return true;
}

// A name back to its kind (exact spelling); false when it names none.
constexpr bool TryParseSplashType(std::string_view name, SplashType& out) {
    for (int i = 0; i < kSplashTypeCount; ++i)
        if (kSplashTypeNames[i] == name) {
            out = static_cast<SplashType>(i);
            return true;
        }
    return false;
}

}  // namespace pulpline
