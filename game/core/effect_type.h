// EffectType: the kind of an effect; keys the effects pool.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

namespace pulpline {

// Numbers the kinds of effect and converts them to and from names and stored integers. The values
// run from 0 without gaps, which lets one number serve as the index into the name table and lets a
// plain range check decide whether an integer is a kind. The enum, the count and the table
// therefore have to change together: a new kind goes at the end as 23, the count becomes 24 and
// its name is added last.
enum class EffectType : int {
    Confetti = 0,
    MergeEffect = 1,
    UpdatedItem = 2,
    SpendMoneyOnItem = 3,
    Hit = 4,
    Coin = 5,
    HitCoin = 6,
    EquipedItem = 7,
    CoinsEarnedText = 8,
    GridUnlocked = 9,
    ExperienceEarnedText = 10,
    EngineSmoke = 11,
    EngineFire = 12,
    CollectRareItem = 13,
    MachineUpgraded = 14,
    CameraShake = 15,
    Correct = 16,
    Smiley = 17,
    FallingLeaves = 18,
    BalloonInflate = 19,
    Firework = 20,
    FruitSplash = 21,
    TNTExplosion = 22,
};

// One more than the last value. Left too low, it would make the newest kinds print as "?" and be
// refused when read back.
inline constexpr int kEffectTypeCount = 23;

// Entry i names the kind numbered i, so the order must follow the enum. Too many names fail to
// compile, but too few do not: the remaining entries would be empty strings. The spelling is what
// name lookup matches, so "EquipedItem" is found and "EquippedItem" is not.
inline constexpr std::array<std::string_view, kEffectTypeCount> kEffectTypeNames = {"Confetti",
                                                                                    "MergeEffect",
                                                                                    "UpdatedItem",
                                                                                    "SpendMoneyOnItem",
                                                                                    "Hit",
                                                                                    "Coin",
                                                                                    "HitCoin",
                                                                                    "EquipedItem",
                                                                                    "CoinsEarnedText",
                                                                                    "GridUnlocked",
                                                                                    "ExperienceEarnedText",
                                                                                    "EngineSmoke",
                                                                                    "EngineFire",
                                                                                    "CollectRareItem",
                                                                                    "MachineUpgraded",
                                                                                    "CameraShake",
                                                                                    "Correct",
                                                                                    "Smiley",
                                                                                    "FallingLeaves",
                                                                                    "BalloonInflate",
                                                                                    "Firework",
                                                                                    "FruitSplash",
                                                                                    "TNTExplosion"};

// The value's name, e.g. "TNTExplosion"; "?" for a number outside the list.
constexpr std::string_view ToString(EffectType value) {
    // An enum with a fixed int type can hold numbers that have no enumerator, so the value is
    // checked before it is used as an index.
    const int i = static_cast<int>(value);
    // The range test comes first and guards the table access: 22 gives "TNTExplosion", while 23
    // and -1 give "?".
    return i >= 0 && i < kEffectTypeCount ? kEffectTypeNames[i] : std::string_view("?");
}

// A stored number back to its kind; false (and `out` untouched) when it names none.
constexpr bool TryParseEffectType(int number, EffectType& out) {
    // Must run before the cast, which would accept any number.
    if (number < 0 || number >= kEffectTypeCount) return false;
    out = static_cast<EffectType>(number);
    return true;
}

// A name back to its kind (exact spelling); false when it names none.
constexpr bool TryParseEffectType(std::string_view name, EffectType& out) {
    // A linear search through the table, case included. The "?" that ToString gives for an unknown
    // number is not in the table, so it does not convert back.
    for (int i = 0; i < kEffectTypeCount; ++i)
        if (kEffectTypeNames[i] == name) {
            // Written only on a match, so a default the caller put in `out` survives a failed
            // lookup.
            out = static_cast<EffectType>(i);
            return true;
        }
    return false;
}

}  // namespace pulpline
