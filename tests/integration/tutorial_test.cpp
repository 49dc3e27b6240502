// The shipped tutorials and decorations played headless through the joystick, in the shipped set: a
// thumb that follows level 1's ground path point by point wins the level while the line shortens to
// nothing; walking level 11 the way its step arrows show reveals one arrow per volume, once each, and
// never lets the rope touch a spike; the start mat grows under the character and shrinks when it
// walks off; the band scrolls only in play; the winter trees blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/decorations_builder.h"
#include "game/content/tutorial_builder.h"
#include "game/effects/christmas_tree_controller.h"
#include "game/effects/parallax_scrolling_controller.h"
#include "game/effects/trigger_scale_change.h"
#include "game/ui/ground_arrow_tutorial_controller.h"
#include "game/ui/tutorial_arrow_step_controller.h"
#include "game/ui/tutorial_step_trigger.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Every shipped level file, as the game reads them.
std::vector<std::pair<std::string, std::string>> ShippedLevels() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PULPLINE_ASSET_DIR) + "/levels")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), text.str());
    }
    return files;
}

// Saved progress that starts the run at level id `id`.
std::string StartAt(int id) {
    return "{\"key_game_levl_index\": " + std::to_string(id) +
           ", \"key_game_lvl\": " + std::to_string(id + 1) + "}";
}

// Round `centre` at `radius`, `turns` times, anticlockwise seen from above, from where the character is.
void Wrap(GameHarness& game, Vector3 centre, float radius, float turns) {
    const Vector3 start = game.playerPosition();
    const float a0 = std::atan2(start.z - centre.z, start.x - centre.x);
    const int steps = static_cast<int>(turns * 24.0f);
    for (int i = 1; i <= steps && game.state() == GameState::Started; ++i) {
        const float a = a0 + static_cast<float>(i) / 24.0f * 2.0f * Mathf::PI;
        game.WalkTo(centre + Vector3{std::cos(a), 0, std::sin(a)} * radius, 0.3f, 120);
    }
}

TEST(TutorialTest, LevelOnesGroundPathShortensPointByPointAsTheCharacterFollowsItToTheWin) {
    GameHarness game(ShippedLevels());
    ASSERT_TRUE(game.WaitForPlay());
    GroundArrowTutorialController* guide = FindObjectOfType<GroundArrowTutorialController>();
    ASSERT_NE(guide, nullptr);
    LineRenderer* line = guide->pathLine();
    ASSERT_NE(line, nullptr);
    const int points = static_cast<int>(guide->baseTutorialPoints.size());
    ASSERT_EQ(points, 20);
    ASSERT_TRUE(line->gameObject()->activeInHierarchy());
    ASSERT_EQ(line->positionCount(), points + 1) << "the character, then every point";
    // A ribbon lying just above the floor, under the rope.
    EXPECT_TRUE(line->flat);
    EXPECT_NEAR(line->transform()->position().y + line->GetPosition(1).y, kGroundPathLift, 1e-5f);

    // The thumb steers toward the line's next point; once the line is gone it keeps pulling the way
    // the path last led.
    std::vector<int> counts{line->positionCount()};
    Vector2 heading{0, 1};
    int pathEndedAt = -1, frames = 0;
    for (; frames < 60 * 40 && game.state() == GameState::Started; ++frames) {
        if (line->gameObject()->activeSelf() && line->positionCount() >= 2) {
            const Vector3 next = line->GetPosition(1), at = game.playerPosition();
            const Vector2 d{next.x - at.x, next.z - at.z};
            if (d.magnitude() > 1e-3f) heading = d.normalized();
        }
        game.thumb().direction = heading;
        game.Frame();
        const int shown = line->gameObject()->activeSelf() ? line->positionCount() : 0;
        if (shown != counts.back()) counts.push_back(shown);
        if (shown == 0 && pathEndedAt < 0) pathEndedAt = frames;
    }
    game.thumb().direction = {};

    std::string seen;
    for (int c : counts) seen += std::to_string(c) + " ";
    SCOPED_TRACE("point counts: " + seen);
    EXPECT_EQ(counts.back(), 0) << "the line is hidden once the last point is reached";
    EXPECT_FALSE(guide->isPathRunning());
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_LT(counts[i], counts[i - 1]) << "only ever shorter";
    // One point at a time: every count from all the points down to the last one is shown.
    EXPECT_EQ(counts.size(), static_cast<size_t>(points + 1));
    for (const ArrowPointModel& p : *guide->pathPoints()) EXPECT_TRUE(p.isCompleted);

    ASSERT_EQ(game.state(), GameState::GameFinished);
    ASSERT_EQ(game.history().size(), 1u);
    EXPECT_EQ(game.history()[0].won, std::optional<bool>(true));
    EXPECT_EQ(game.history()[0].squeezed, 1);
    EXPECT_LT(static_cast<float>(frames) * kFrame, 15.0f) << "won in under 15 seconds";
    EXPECT_LT(pathEndedAt, frames) << "the path ends in the pull, before the burst";
}

TEST(TutorialTest, LevelElevenRevealsOneArrowPerVolumeOnceEachAlongTheRouteItTeaches) {
    GameHarness game(ShippedLevels(), "", StartAt(10));
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_EQ(game.levels()->currentLevelIndexValue(), 10);
    TutorialArrowStepController* steps = FindObjectOfType<TutorialArrowStepController>();
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->tutorialStepArrowModels.size(), 5u);
    const std::vector<TutorialStepTrigger*> volumes =
        game.rt().scenes().FindObjectsOfType<TutorialStepTrigger>();
    ASSERT_EQ(volumes.size(), 4u);
    auto fill = [&](size_t arrow) {
        const auto* renderer = steps->tutorialStepArrowModels[arrow].obj->GetComponent<MeshRenderer>();
        return renderer->sharedMaterial->GetFloat(kArrowRevealProperty);
    };
    // The countdown lasts longer than a reveal: the first arrow is whole, the others hidden.
    EXPECT_EQ(steps->step(), 0);
    EXPECT_FLOAT_EQ(fill(0), 1.0f);
    for (size_t i = 1; i < 5; ++i) EXPECT_LT(fill(i), 0.0f) << "arrow " << i;

    // The route: round the grape, round the peach, up the lane between the spikes (through its
    // volume), round the blackberry, back down the lane (through the same volume again).
    struct Leg {
        const char* what;
        std::function<void()> walk;
        int step;  // the last step started once the leg is walked
    };
    const Leg legs[] = {
        {"to the grape",
         [&] {
             game.WalkTo({1.5f, 0, -2.5f}, 0.3f);
         },
         0},
        {"round the grape",
         [&] {
             Wrap(game, {2.8f, 0, -1.4f}, 1.45f, 1.5f);
         },
         1},
        {"across to the peach",
         [&] {
             game.WalkTo({-1.3f, 0, -0.8f}, 0.3f);
         },
         1},
        {"round the peach",
         [&] {
             Wrap(game, {-2.8f, 0, -1.4f}, 1.45f, 1.75f);
         },
         2},
        {"into the lane",
         [&] {
             game.WalkTo({-0.6f, 0, 0.5f}, 0.3f);
         },
         2},
        {"up the lane",
         [&] {
             game.WalkTo({0, 0, 3.9f}, 0.3f);
         },
         3},
        {"round the blackberry",
         [&] {
             Wrap(game, {0, 0, 5.3f}, 1.15f, 1.25f);
         },
         4},
        {"back down the lane",
         [&] {
             game.WalkTo({0.3f, 0, -5.8f}, 0.3f);
         },
         4},
    };
    for (const Leg& leg : legs) {
        leg.walk();
        ASSERT_EQ(game.state(), GameState::Started) << leg.what << ": the rope kept clear of the spikes";
        EXPECT_EQ(steps->step(), leg.step) << leg.what;
    }
    game.thumb().direction = {};
    game.Run(60);
    for (const TutorialStepTrigger* v : volumes) EXPECT_TRUE(v->triggered());
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(fill(i), 1.0f) << "arrow " << i << " revealed whole";
    EXPECT_EQ(steps->step(), 4) << "four volumes, four advances; the lane's entered twice";
}

TEST(TutorialTest, StartMatGrowsUnderTheCharacterAndShrinksBackWhenItWalksOff) {
    GameHarness game(ShippedLevels());
    ASSERT_TRUE(game.RunUntil([&] { return FindObjectOfType<TriggerScaleChange>() != nullptr; }, 200));
    TriggerScaleChange* grow = FindObjectOfType<TriggerScaleChange>();
    const Transform* mat = grow->container->transform();
    // The character starts on it: it grows during the countdown, (1.35 - 1) * sqrt(3) / 1.5 = 0.40 s.
    const float growSeconds = (kStartMatGrowth - 1.0f) * std::sqrt(3.0f) / kStartMatScaleSpeed;
    int frames = 0;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            ++frames;
            return mat->localScale().x == kStartMatGrowth;
        },
        200));
    EXPECT_TRUE(grow->isPlayerInside());
    EXPECT_LE(static_cast<float>(frames) * kFrame, growSeconds + 0.2f);
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(mat->localScale(), Vector3::one() * kStartMatGrowth) << "held while stood on";

    // Off it, up the screen: back to its own size in the same time.
    game.thumb().direction = {0, 1};
    ASSERT_TRUE(game.RunUntil([&] { return !grow->isPlayerInside(); }, 120));
    frames = 0;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            ++frames;
            return mat->localScale() == Vector3::one();
        },
        120));
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, growSeconds, 2.0f * kFrame);
    game.thumb().direction = {};
}

TEST(TutorialTest, BandScrollsOnlyInPlayAndWinterTreesBlink) {
    GameHarness game(ShippedLevels(), "", StartAt(11));
    ASSERT_TRUE(
        game.RunUntil([&] { return FindObjectOfType<ParallaxScrollingController>() != nullptr; }, 200));
    const ParallaxScrollingController* strip = FindObjectOfType<ParallaxScrollingController>();
    game.Run(30);
    ASSERT_NE(game.state(), GameState::Started) << "still counting down";
    EXPECT_EQ(strip->material()->GetTextureOffset("_BaseMap").x, 0.0f) << "still before play";
    ASSERT_TRUE(game.WaitForPlay());
    const float before = strip->currOffset.x;
    game.Run(60);
    EXPECT_NEAR(std::fmod(strip->currOffset.x - before + 1.0f, 1.0f), kStripScrollSpeed, 1e-3f)
        << "a second of play";
    EXPECT_EQ(strip->material()->GetTextureOffset("_BaseMap"), strip->currOffset);

    // Two trees beside the play area, each light blinking on its own.
    const std::vector<ChristmasTreeController*> trees =
        game.rt().scenes().FindObjectsOfType<ChristmasTreeController>();
    ASSERT_EQ(trees.size(), 2u);
    std::vector<Material*> lights;
    for (const ChristmasTreeController* tree : trees)
        for (const Ref<Transform>& light : tree->lightTrs)
            lights.push_back(light->GetComponent<MeshRenderer>()->sharedMaterial.get());
    ASSERT_EQ(lights.size(), 32u);
    std::set<Material*> own(lights.begin(), lights.end());
    EXPECT_EQ(own.size(), lights.size()) << "each light its own material";
    std::vector<int> switches(lights.size(), 0);
    std::vector<bool> on(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) on[i] = lights[i]->IsKeywordEnabled("_EMISSION");
    for (int f = 0; f < 300; ++f) {
        game.Frame();
        for (size_t i = 0; i < lights.size(); ++i)
            if (lights[i]->IsKeywordEnabled("_EMISSION") != on[i]) {
                on[i] = !on[i];
                ++switches[i];
            }
    }
    // Five seconds of waits of 0.1 to 0.5 s: 10 to 50 switches each.
    for (size_t i = 0; i < lights.size(); ++i) {
        EXPECT_GE(switches[i], 9) << "light " << i;
        EXPECT_LE(switches[i], 51) << "light " << i;
    }
    EXPECT_GT(std::set<int>(switches.begin(), switches.end()).size(), 1u) << "not in step";
}

}  // namespace
}  // namespace pulpline::test
