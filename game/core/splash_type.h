// SplashType: the kind of a splash; keys the splash pool.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

#include "game/core/enum_names.h"

namespace pulpline {

enum class SplashType : int {
    FruitSplash = 0,
    FootPrintSplash = 1,
};

inline constexpr int kSplashTypeCount = 2;

template <>
struct EnumNames<SplashType> {
    static constexpr std::array<std::string_view, kSplashTypeCount> names = {"FruitSplash",
                                                                             "FootPrintSplash"};
};

}  // namespace pulpline
