// FruitType: the kind of a fruit element; keys the fruit pool and the debris templates.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

#include "game/core/enum_names.h"

namespace pulpline {

enum class FruitType : int {
    Banana = 0,
    Orange = 1,
    Cocos = 2,
    Watermalon = 3,
    GreenApple = 4,
    RedApple = 5,
    Grape = 6,
    Kiwi = 7,
    PineApple = 8,
    Lemon = 9,
    Paprika = 10,
    SpicyPaprika = 11,
    Salad = 12,
    Peach = 13,
    Pear = 14,
    Strawberry = 15,
    Blackberry = 16,
    Pomegranate = 17,
    Gift = 18,
};

inline constexpr int kFruitTypeCount = 19;

template <>
struct EnumNames<FruitType> {
    static constexpr std::array<std::string_view, kFruitTypeCount> names = {
        "Banana", "Orange",     "Cocos",      "Watermalon",  "GreenApple",   "RedApple", "Grape",
        "Kiwi",   "PineApple",  "Lemon",      "Paprika",     "SpicyPaprika", "Salad",    "Peach",
        "Pear",   "Strawberry", "Blackberry", "Pomegranate", "Gift"};
};

}  // namespace pulpline
