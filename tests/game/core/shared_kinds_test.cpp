/*
 * Pins the numbers, names, save keys and layers that the rest of the game shares. One template
 * helper takes a list of names in number order and sends each index through the parser and back to
 * its name, then tries the numbers just outside the list. It runs once for each kind, with that
 * kind's own parser. Separate tests cover parsing by name and the constants of TextResources.
 * Nothing here needs a running scene, and a failure usually means that an entry was inserted,
 * moved or renamed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/effect_type.h"
#include "game/core/fruit_type.h"
#include "game/core/game_state.h"
#include "game/core/obstacle_type.h"
#include "game/core/panel_type.h"
#include "game/core/splash_type.h"
#include "game/core/text_resources.h"

namespace pulpline {
namespace {

// Levels and pools store kinds as numbers: every number must map back to the same name. The lists are
// the stored data's contract, so they are written out here in full rather than derived from the code.
template <class E, bool (*Parse)(int, E&)>
void ExpectNumbering(const std::vector<std::string>& names) {
    // The position in the list is the expected number, so the order of the names is part of the
    // check.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // Starts at number 0, so a parser that reports success without writing the value fails
        // from index 1 on.
        E kind{};
        // A failed ASSERT leaves only this helper, so the kinds after it are still checked. It
        // also requires the helper to return void.
        ASSERT_TRUE(Parse(i, kind)) << i;
        EXPECT_EQ(static_cast<int>(kind), i);
        EXPECT_EQ(std::string(ToString(kind)), names[i]) << "number " << i;
    }
    E untouched = static_cast<E>(0);
    // The first number past the list must be refused. With four names that is 4, so a kind added
    // to the enum but not to the list fails here.
    EXPECT_FALSE(Parse(static_cast<int>(names.size()), untouched));
    EXPECT_FALSE(Parse(-1, untouched));
    // A refused number must not leave a stray value behind: the variable went in as 0 and has to
    // come out as 0.
    EXPECT_EQ(static_cast<int>(untouched), 0);
}

TEST(SharedKinds, EveryStoredNumberMapsBackToItsName) {
    // The helper's parameter type picks the TryParseEnum that takes a number over the one that
    // takes a name. A new fruit put in before Kiwi, which is 7, would turn it into 8 and change
    // what existing data means, so order must be kept.
    ExpectNumbering<FruitType, TryParseEnum<FruitType>>(
        {"Banana", "Orange", "Cocos", "Watermalon", "GreenApple", "RedApple", "Grape", "Kiwi", "PineApple",
         "Lemon", "Paprika", "SpicyPaprika", "Salad", "Peach", "Pear", "Strawberry", "Blackberry",
         "Pomegranate", "Gift"});
    ExpectNumbering<ObstacleType, TryParseEnum<ObstacleType>>({"Normal", "Bomb", "Cutter", "Flamethrower",
                                                               "Snowman", "Scissors", "PalmTree", "CrabHand",
                                                               "TrashCan", "SpikeRotator"});
    ExpectNumbering<SplashType, TryParseEnum<SplashType>>({"FruitSplash", "FootPrintSplash"});
    // FruitSplash is 21 here but 0 among the splash types: a stored number means something only
    // together with its kind.
    ExpectNumbering<EffectType, TryParseEnum<EffectType>>({"Confetti",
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
                                                           "TNTExplosion"});
    ExpectNumbering<GameState, TryParseEnum<GameState>>(
        {"NotStarted", "Started", "GameOver", "GameFinished"});
    ExpectNumbering<PanelType, TryParseEnum<PanelType>>({"Menu", "GamePlay", "GameOver", "GameFinished"});

    // These stop the build when the last entry moves, before any test runs.
    static_assert(static_cast<int>(FruitType::Gift) == 18);
    static_assert(static_cast<int>(EffectType::TNTExplosion) == 22);
    static_assert(static_cast<int>(GameState::GameFinished) == 3);
}

// The spelling in the code is the one that counts, even where it differs from the dictionary.
// Correcting a name would make text that uses the present one fail to parse.
TEST(SharedKinds, NamesParseOnlyWithTheirExactSpelling) {
    FruitType f{};
    EXPECT_TRUE(TryParseEnum("Watermalon", f));
    EXPECT_EQ(f, FruitType::Watermalon);
    EXPECT_FALSE(TryParseEnum("Watermelon", f));
    EXPECT_FALSE(TryParseEnum("watermalon", f));
    EffectType e{};
    EXPECT_TRUE(TryParseEnum("EquipedItem", e));
    EXPECT_EQ(e, EffectType::EquipedItem);
    // A value outside the enum, here 9 where the last state is 3, gives a placeholder text, so
    // printing a bad value still works.
    EXPECT_EQ(ToString(static_cast<GameState>(9)), "?");
}

TEST(TextResources, KeysAndLayersAreTheStoredOnes) {
    // Saved progress is found by these exact strings. A changed key would read as missing, and the
    // player would start over. STREQ compares the characters, not the pointers.
    EXPECT_STREQ(TextResources::KEY_GAME_LEVEL, "key_game_lvl");
    EXPECT_STREQ(TextResources::KEY_GAME_LEVEL_ID, "key_game_levl_index");
    EXPECT_STREQ(TextResources::KEY_GIFT_PROGRESS, "key_gift_progress");

    // Listed in layer order, because the loop below derives each expected number from the
    // position: the first is 6 and the fifteenth is 6 + 14 = 20.
    const int layers[] = {TextResources::LAYER_PLAYER,
                          TextResources::LAYER_GROUND,
                          TextResources::LAYER_OBSTACLE,
                          TextResources::LAYER_FRUIT_COLLIDER,
                          TextResources::LAYER_FRUIT_SPLASH,
                          TextResources::LAYER_SIM_ROPE,
                          TextResources::LAYER_FRUIT_SIM_COLLIDER,
                          TextResources::LAYER_FRUIT_CHECK_COLLIDER,
                          TextResources::LAYER_FRUIT_PIECES,
                          TextResources::LAYER_FRUIT,
                          TextResources::LAYER_MACHINE,
                          TextResources::LAYER_OBSTACLE_SIM_COLLIDER,
                          TextResources::LAYER_ANCHOR_ELEMENT,
                          TextResources::LAYER_ANCHOR_ELEMENT_SIM_COLLIDER,
                          TextResources::LAYER_DECOR};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(layers[i], 6 + i);
    // These two stand apart from the run above, so they are checked by their own numbers.
    EXPECT_EQ(TextResources::LAYER_IGNORE_PLAYER, 30);
    EXPECT_EQ(TextResources::LAYER_IGNORE_ALL, 31);
}

}  // namespace
}  // namespace pulpline
