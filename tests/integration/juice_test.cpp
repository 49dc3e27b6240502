// The juice over a played level: the camera shakes on a burst and harder on a cut (the camera itself,
// not the rig), two bursts within half a second show a combo, and the rope glows in pulses while it
// squeezes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/text_label.h"
#include "game/effects/game_juice.h"
#include "game/ui/animated_text_effect_controller.h"
#include "game/ui/camera_controller.h"
#include "integration/level_files.h"
#include "support/game_harness.h"
#include "support/moves.h"

namespace pulpline::test {
namespace {

TEST(JuiceTest, ABurstShakesTheCameraBrieflyAndACutShakesItHarder) {
    const std::string bomb = LevelJson(0, R"([{"type": "Orange", "position": [3, 0, 4], "scale": 1.0}])",
                                       R"([{"type": "Bomb", "position": [0, 0, 1], "scale": 1.0}])");
    struct Case {
        const char* name;
        std::string level;
        Vector3 around;
        float radius;
    } cases[] = {{"burst", OneOrange(), {0, 0, 1.5f}, 1.35f}, {"cut", bomb, {0, 0, 1}, 1.0f}};
    // Kept outside the loop because the two peaks, burst first and cut second, are compared after
    // both games have run.
    float largest[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        GameHarness game({{"000.json", cases[i].level}}, std::string("juice_shake_") + cases[i].name);
        ASSERT_TRUE(game.WaitForPlay());
        Transform* camera = Camera::main()->transform();
        // The rest pose is read before anything bursts or is cut; each later frame is measured
        // against it.
        const Vector3 rest = camera->localPosition();
        const Transform* rig = CameraController::instance()->transform();
        const Vector3 rigPose = rig->position();
        game.afterFrame = [&] {
            const GameJuice* juice = GameJuice::Live();
            largest[i] = std::max(largest[i], juice->shakeOffset().magnitude());
            // The shake is the camera's own offset, on top of a rig the shake never moves.
            EXPECT_TRUE(Vector3::Distance(camera->localPosition(), rest + juice->shakeOffset()) < 1e-5f);
            EXPECT_EQ(rig->position(), rigPose);
        };
        WrapAndPull(game, cases[i].around, cases[i].radius, i == 0 ? 1.3f : 1.0f, 240);
        // One check serves both cases: the burst ends in a won game and the cut in a lost one, and
        // neither is still in the started state.
        ASSERT_NE(game.state(), GameState::Started);
        game.Run(40);  // the shake is over
        // Exact equality, so an offset that was added up over the frames and left a small drift
        // would fail.
        EXPECT_EQ(camera->localPosition(), rest);
        // A burst that did not shake at all would make the ratio below pass for any cut, so each
        // peak needs a minimum of its own.
        EXPECT_GT(largest[i], 0.01f);
    }
    EXPECT_GT(largest[1], 1.8f * largest[0]) << "a cut shakes harder than a burst";
}

TEST(JuiceTest, TwoBurstsWithinHalfASecondShowACombo) {
    GameHarness game({{"000.json", OneOrange()}});
    ASSERT_TRUE(game.WaitForPlay());
    // Gathers the labels that are animating right now. A multiset keeps doubles, so the same text
    // shown twice would be noticed.
    auto shownTexts = [&] {
        std::multiset<std::string> texts;
        for (AnimatedTextEffectController* fx :
             game.rt().scenes().FindObjectsOfType<AnimatedTextEffectController>())
            if (fx->isAnimating() && fx->label()) texts.insert(fx->label()->text);
        return texts;
    };
    // The bursts are reported directly, without playing the level, so the gaps between them are
    // exact numbers of frames.
    GameJuice::FruitBurst({0, 0, 1});
    game.Run(18);  // 0.3 s
    EXPECT_TRUE(shownTexts().empty()) << "one burst is no combo";
    GameJuice::FruitBurst({1, 0, 1});
    game.Run(1);
    EXPECT_EQ(shownTexts(), (std::multiset<std::string>{"Combo x2!"}));
    // This burst comes 25 frames, about 0.42 s, after the second but 43 frames, about 0.72 s,
    // after the first. It still counts, so the window runs from the latest burst.
    game.Run(24);  // 0.4 s: the third within the window too
    GameJuice::FruitBurst({2, 0, 1});
    game.Run(1);
    // Only the new text is counted, as the label of the second burst may still be animating.
    EXPECT_EQ(shownTexts().count("Combo x3!"), 1u);
    game.Run(42);  // 0.7 s: too late for a combo
    GameJuice::FruitBurst({0, 0, 2});
    // A late burst does not clear the combo to 0 but counts as the first of a new one.
    EXPECT_EQ(GameJuice::Live()->combo(), 1);
}

TEST(JuiceTest, TheRopeGlowsInPulsesWhileItSqueezesAndItsColourStaysTheTensionColour) {
    GameHarness game({{"000.json", OneOrange()}});
    ASSERT_TRUE(game.WaitForPlay());
    const PlayerController* player = game.player();
    const Material* rope = player->ropeMaterial().get();
    ASSERT_NE(rope, nullptr);
    std::set<float> glows;
    bool glowOnlyWhileSqueezing = true;
    bool baseColourIsTension = true;
    game.afterFrame = [&] {
        const bool squeezing = game.state() == GameState::Started && player->squeezing();
        // Catches both errors: a glow without squeezing and squeezing without a glow. The flag
        // stays false once cleared, so one bad frame is enough.
        if (rope->emissionEnabled() != squeezing) glowOnlyWhileSqueezing = false;
        if (squeezing) {
            glows.insert(rope->emissionColor().r + rope->emissionColor().g + rope->emissionColor().b);
            // The gradient is read at the strain above the minimum tension, held to 0 to 1: a
            // strain 0.25 above the minimum reads it at 0.25, and one below the minimum at 0.
            const Color want = player->tensionGradientColor.Evaluate(
                std::clamp(player->lastRopeStrain() - player->minRopeTension, 0.0f, 1.0f));
            if (!(rope->color() == want)) baseColourIsTension = false;
        }
    };
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    EXPECT_TRUE(glowOnlyWhileSqueezing);
    EXPECT_TRUE(baseColourIsTension);
    // A steady glow would give a single value. This also shows that the rope did squeeze, without
    // which the colour flag above would be true for want of any test.
    EXPECT_GT(glows.size(), 5u) << "the glow rises and falls";
    EXPECT_FALSE(rope->emissionEnabled()) << "the glow ends with the level";
}

}  // namespace
}  // namespace pulpline::test
