// EffectType: the kind of an effect; keys the effects pool.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

#include "game/core/enum_names.h"

namespace pulpline {

// The values run from 0 to 22 without a gap, which the name list below relies on, as it is indexed
// by the value itself. A new kind goes at the end with the next number, together with a higher
// count and a name in the same position; inserting one in the middle would give stored integers
// another meaning.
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

// One more than the highest value, kept by hand. A kind numbered 23 would compile without raising
// this, but ToString would give "?" for it and TryParseEnum would refuse its number.
inline constexpr int kEffectTypeCount = 23;

// Having this specialisation is what makes the type a NamedEnum, so that ToString, TryParseEnum
// and EnumNameList accept it.
template <>
struct EnumNames<EffectType> {
    // Position stands for value: names[21] is "FruitSplash", as FruitSplash is 21. A missing name
    // leaves an empty entry at the end, which stops the build once a helper uses the list, but two
    // swapped names would go unnoticed.
    static constexpr std::array<std::string_view, kEffectTypeCount> names = {"Confetti",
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
};

}  // namespace pulpline
