// The rope's tension colour reads against what it is drawn over: for every shipped level, its theme's
// tension colour (the player rig's own when the theme names none) against the skin of each fruit in
// the level, as the fruit templates draw it (body, pattern or ribbon, and the tint of a squeeze, when
// the tension colour shows), the theme's floor tiles, and the rope's own colour it brightens from.
//
// The measure is CIEDE2000 and the floor is 25. For scale, with the templates' colours: an Orange is
// 30 from a RedApple and 32 from a Lemon, colours nobody takes for one another at a glance, while the
// old tension orange was 2.7 from the Orange it squeezed. 25 keeps a thin moving line clear of its
// background with room to spare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/color_difference.h"
#include "game/content/fruit_templates.h"
#include "game/content/player_rig.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {
namespace {

constexpr float kMinDeltaE = 25.0f;

struct Drawn {
    std::string what;
    Color color;
};

// The colours a fruit's body shows in play.
std::vector<Drawn> SkinOf(FruitType type) {
    const FruitColors c = FruitTemplateColors(type);
    const std::string name(ToString(type));
    std::vector<Drawn> out{{name + " body", c.body}, {name + " squeezed", c.squeezed}};
    if (c.texture != TextureKind::None || type == FruitType::Gift)
        out.push_back({name + " pattern", c.pattern});
    return out;
}

TEST(TensionColourTest, EveryShippedLevelsTensionColourStandsOutFromItsFruitsAndFloor) {
    std::vector<LevelData> levels;
    std::vector<ThemeData> themes;
    std::vector<std::string> errors;
    const std::string assets = PULPLINE_ASSET_DIR;
    ASSERT_TRUE(LoadLevelSet(assets + "/levels", levels, errors));
    ASSERT_TRUE(LoadThemes(assets + "/themes.json", themes, errors));
    ASSERT_FALSE(levels.empty());
    for (const LevelData& level : levels) {
        const ThemeData* theme = FindTheme(themes, level.theme);
        ASSERT_NE(theme, nullptr);
        const Color tension = theme->tension.value_or(kDefaultTensionColor);
        std::vector<Drawn> under{{"floor tile 1", theme->floor[0]},
                                 {"floor tile 2", theme->floor[1]},
                                 {"rope colour", theme->rope}};
        for (const FruitPlacementData& fruit : level.fruits)
            for (const Drawn& d : SkinOf(fruit.type)) under.push_back(d);
        for (const Drawn& d : under)
            EXPECT_GE(DeltaE2000(tension, d.color), kMinDeltaE)
                << level.file << " (theme " << theme->id << " " << theme->name << "): tension colour vs "
                << d.what;
    }
}

// The fallback for a theme without a tension colour is one no fruit kind has.
TEST(TensionColourTest, TheRigsOwnTensionColourStandsOutFromEveryFruit) {
    for (int i = 0; i < kFruitTypeCount; ++i)
        for (const Drawn& d : SkinOf(static_cast<FruitType>(i)))
            EXPECT_GE(DeltaE2000(kDefaultTensionColor, d.color), kMinDeltaE) << d.what;
}

}  // namespace
}  // namespace pulpline
