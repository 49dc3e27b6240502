// How the rope looks over a played level: one colour while it is slack or walked out freely, the
// theme's tension colour while it squeezes, and between the two only blends of them (never a third
// colour); the spool's gear turns by as much as the rope paid out and stands while the rope is held
// at its cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/rope/rope.h"
#include "game/core/theme_file.h"
#include "game/elements/spin_obj.h"
#include "integration/level_files.h"
#include "support/game_harness.h"
#include "support/moves.h"

namespace pulpline::test {
namespace {

// How far c lies from the straight blend of a and b, per channel at most.
float OffTheBlend(Color c, Color a, Color b) {
    const Color d{b.r - a.r, b.g - a.g, b.b - a.b};
    const float len2 = d.r * d.r + d.g * d.g + d.b * d.b;
    const float k =
        std::clamp(((c.r - a.r) * d.r + (c.g - a.g) * d.g + (c.b - a.b) * d.b) / len2, 0.0f, 1.0f);
    return std::max({std::fabs(c.r - (a.r + d.r * k)), std::fabs(c.g - (a.g + d.g * k)),
                     std::fabs(c.b - (a.b + d.b * k))});
}

TEST(RopeLookTest, OneColourSlackTheThemesTensionColourSqueezingAndTheGearTurnsWithTheRope) {
    std::vector<ThemeData> themes;
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadThemes(std::string(PULPLINE_ASSET_DIR) + "/themes.json", themes, errors));
    const ThemeData* theme = FindTheme(themes, 0);  // the test level's
    ASSERT_TRUE(theme && theme->tension);
    const Color rope = theme->rope, tension = *theme->tension;

    GameHarness game({{"000.json", OneOrange()}});
    ASSERT_TRUE(game.WaitForPlay());
    const PlayerController* player = game.player();
    const Material* material = player->ropeMaterial().get();
    const SpinObj* gear = player->baseGear.get();
    ASSERT_TRUE(material && gear && player->rope.get());
    EXPECT_EQ(material->color(), rope);

    int squeezingFrames = 0, freeFrames = 0, heldFrames = 0;
    float worstBlend = 0.0f, paidOut = 0.0f, turned = 0.0f, turnedWhileHeld = 0.0f;
    float rest = player->rope->restLength();
    Quaternion pose = gear->transform()->localRotation();
    game.afterFrame = [&] {
        if (game.state() != GameState::Started) return;
        const Color c = material->color();
        worstBlend = std::max(worstBlend, OffTheBlend(c, rope, tension));
        const float strain = player->lastRopeStrain();
        if (player->squeezing()) {
            ++squeezingFrames;
            EXPECT_EQ(c, tension) << "strain " << strain;
        } else if (player->IsCharacterMoving() && strain >= 0.875f) {
            ++freeFrames;
            EXPECT_EQ(c, rope) << "strain " << strain;
        }
        const float now = player->rope->restLength();
        const float angle = Quaternion::Angle(pose, gear->transform()->localRotation());
        paidOut += std::fabs(now - rest);
        turned += angle;
        if (now == player->maxRopeLength && rest == now) {
            ++heldFrames;
            turnedWhileHeld += angle;
        }
        rest = now;
        pose = gear->transform()->localRotation();
    };
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    EXPECT_GT(squeezingFrames, 10);
    EXPECT_GT(freeFrames, 30);
    EXPECT_LT(worstBlend, 1e-4f) << "only blends of the rope and tension colours";

    // The gear's turn follows the rope: one frame's lag at the most.
    EXPECT_GT(paidOut, 5.0f);
    EXPECT_NEAR(turned, paidOut * player->gearDegreesPerUnit, 0.05f * turned);
    EXPECT_GT(heldFrames, 10);
    EXPECT_LT(turnedWhileHeld, 15.0f) << "a rope held at its cap leaves the gear standing";
}

}  // namespace
}  // namespace pulpline::test
