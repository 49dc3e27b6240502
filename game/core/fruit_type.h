// FruitType: the kind of a fruit element; keys the fruit pool and the debris templates.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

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

inline constexpr std::array<std::string_view, kFruitTypeCount> kFruitTypeNames = {
    "Banana", "Orange",     "Cocos",      "Watermalon",  "GreenApple",   "RedApple", "Grape",
    "Kiwi",   "PineApple",  "Lemon",      "Paprika",     "SpicyPaprika", "Salad",    "Peach",
    "Pear",   "Strawberry", "Blackberry", "Pomegranate", "Gift"};

// The value's name, e.g. "Gift"; "?" for a number outside the list.
constexpr std::string_view ToString(FruitType value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < kFruitTypeCount ? kFruitTypeNames[i] : std::string_view("?");
}

// A stored number back to its kind; false (and `out` untouched) when it names none.
constexpr bool TryParseFruitType(int number, FruitType& out) {
    if (number < 0 || number >= kFruitTypeCount) return false;
    out = static_cast<FruitType>(number);
    return true;
}

// A name back to its kind (exact spelling); false when it names none.
constexpr bool TryParseFruitType(std::string_view name, FruitType& out) {
    for (int i = 0; i < kFruitTypeCount; ++i)
        if (kFruitTypeNames[i] == name) {
            out = static_cast<FruitType>(i);
            return true;
        }
    return false;
}

}  // namespace pulpline
