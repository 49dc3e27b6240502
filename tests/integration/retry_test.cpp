// Losing and trying again, played headless through the floating joystick: from a cut to walking again
// in under a second and a half, the countdown only on a level's first attempt, the game-over panel
// saying what cut the rope, and a level walked into a dead end (the rope at its cap, nothing wrapped)
// offering Retry by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/core/dead_end_watch.h"
#include "integration/level_files.h"
#include "support/game_harness.h"
#include "support/moves.h"

namespace pulpline::test {
namespace {

// Gives the first text of that name, or null. It doesn't test visibility, so callers that care
// check activeInHierarchy themselves.
const Text* FindText(GameHarness& game, const std::string& name) {
    for (Text* t : game.rt().scenes().FindObjectsOfType<Text>())
        if (t->gameObject()->name() == name) return t;
    return nullptr;
}

// Needs the name and an active hierarchy at once; an inactive button of the same name is passed
// over and the search goes on.
bool Shown(GameHarness& game, const std::string& name) {
    for (Button* b : game.rt().scenes().FindObjectsOfType<Button>())
        if (b->gameObject()->name() == name && b->gameObject()->activeInHierarchy()) return true;
    return false;
}

// Watches every frame whether the countdown's digits are up.
struct CountdownSeen {
    // Stays true once set, so a countdown that has come and gone still counts. Assigning {} starts
    // a new watch.
    bool seen = false;
    void Watch(GameHarness& game) {
        const Text* t = FindText(game, "Countdown");
        if (t && t->gameObject()->activeInHierarchy()) seen = true;
    }
};

std::string BombLevel() {
    // The orange is about 4.2 units from the bomb (3 across, 3 up), so a circle of radius 1 round
    // the bomb stays clear of it and the level can't be won by accident.
    return LevelJson(0, R"([{"type": "Orange", "position": [3, 0, 4], "scale": 1.0}])",
                     R"([{"type": "Bomb", "position": [0, 0, 1], "scale": 1.0}])");
}

TEST(RetryTest, AfterACutRetryIsUpWithinASecondAndTheFirstTouchWalksWithinOneAndAHalf) {
    GameHarness game({{"000.json", BombLevel()}, {"001.json", OneOrange(1)}});
    CountdownSeen countdown;
    // Installed before WaitForPlay, because the digits are gone by the time play begins.
    game.afterFrame = [&] { countdown.Watch(game); };
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_TRUE(countdown.seen) << "the first attempt counts down";

    // Round the bomb close by: the rope, laid behind, closes on it.
    std::optional<float> cutAt;
    // Takes the place of the countdown watcher. The test on cutAt keeps the time of the first
    // GameOver frame and ignores the later ones.
    game.afterFrame = [&] {
        if (!cutAt && game.state() == GameState::GameOver) cutAt = game.rt().time().time;
    };
    WrapAndPull(game, {0, 0, 1}, 1.0f, 1.0f, 240);
    ASSERT_TRUE(cutAt.has_value()) << "the rope was cut";

    // Retry as soon as it shows.
    ASSERT_TRUE(game.RunUntil([&] { return Shown(game, "ReplayButton"); }, 120));
    EXPECT_LE(game.rt().time().time - *cutAt, 1.0f) << "the game-over panel within a second";
    const Text* hint = FindText(game, "CutHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->gameObject()->activeInHierarchy());
    EXPECT_EQ(hint->text, "The bomb blew the rope apart");

    // Clears what the first attempt left and watches again before the tap, so the first frames
    // after the reload are covered.
    countdown = {};
    game.afterFrame = [&] { countdown.Watch(game); };
    ASSERT_TRUE(game.TapButton("ReplayButton"));
    // Two entries mean the second attempt has been opened. The character is required as well,
    // since its position is read next.
    ASSERT_TRUE(game.RunUntil([&] { return game.history().size() == 2u && game.player(); }, 30));
    const Vector3 start = game.playerPosition();
    // The very first touch after the reload walks.
    game.thumb().direction = {1, 0};
    ASSERT_TRUE(game.RunUntil([&] { return game.playerPosition().x - start.x > 0.05f; }, 90));
    // Both times come from the game clock, so the measure relies on that clock running on across
    // the reload.
    const float toWalking = game.rt().time().time - *cutAt;
    EXPECT_LT(toWalking, 1.5f) << "from the cut to walking again";
    EXPECT_FALSE(countdown.seen) << "no countdown on a retry";
    EXPECT_EQ(game.state(), GameState::Started);
    // A loss moves neither the id nor the number on.
    EXPECT_EQ(game.history()[1].id, 0);
    EXPECT_EQ(game.history()[1].number, 1);
    EXPECT_EQ(game.history()[0].won, std::optional<bool>(false));
}

TEST(RetryTest, ANewLevelAfterAWinStillCountsDown) {
    GameHarness game({{"000.json", OneOrange(0)}, {"001.json", OneOrange(1)}});
    ASSERT_TRUE(game.WaitForPlay());
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    ASSERT_TRUE(game.RunUntil([&] { return game.panel() == PanelType::GameFinished; }, 200));
    // Created only after the win, so the first level's own countdown can't satisfy the check.
    CountdownSeen countdown;
    game.afterFrame = [&] { countdown.Watch(game); };
    ASSERT_TRUE(game.TapButton("NextButton"));
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_TRUE(countdown.seen) << "level 2's first attempt";
}

// Walks legs across the floor, up it, never round the far fruit, until the rope is at its cap.
bool ZigzagToTheCap(GameHarness& game) {
    const PlayerController* player = game.player();
    const Rope* rope = player ? player->rope.get() : nullptr;
    // Without a character or its rope there is nothing to measure, and the caller's ASSERT fails
    // on the false.
    if (!rope) return false;
    // Counts as capped from 0.05 units below the maximum, so the walk needn't hit the exact
    // length.
    auto atCap = [&] { return rope->restLength() >= player->maxRopeLength - 0.05f; };
    for (int leg = 0; leg < 12 && !atCap(); ++leg) {
        // Targets swing between x 3 and -3 while z climbs 1.2 a leg: (3, -1.8), (-3, -0.6), (3,
        // 0.6) and so on, for twelve legs at most.
        const Vector3 to{leg % 2 == 0 ? 3.0f : -3.0f, 0.0f, -3.0f + 1.2f * static_cast<float>(leg + 1)};
        game.RunUntil(
            [&] {
                const Vector3 d = to - game.playerPosition();
                const Vector2 flat{d.x, d.z};
                // Being close enough ends the leg before the direction is normalized, so a zero
                // offset is never turned into a heading.
                if (atCap() || flat.magnitude() < 0.3f) return true;
                // The heading is set anew on each call, which corrects for the rope pulling the
                // character off its line.
                game.thumb().direction = flat.normalized();
                return false;
            },
            240);
    }
    game.thumb().direction = {};
    // Asked once more after the loop, as the legs may also have run out before the rope did.
    return atCap();
}

TEST(RetryTest, TheZigzagToTheRopesCapIsReportedStuckAndOffersRetryWithinFiveSeconds) {
    // The legs keep to x between -3 and 3, so the fruit at x 6 is left at least 3 units aside and
    // nothing gets wrapped.
    const std::string level =
        LevelJson(0, R"([{"type": "Orange", "position": [6, 0, 8], "scale": 1.0}])", "[]", 8.0f);
    GameHarness game({{"000.json", level}});
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_TRUE(ZigzagToTheCap(game));
    const float cappedAt = game.rt().time().time;
    const DeadEndWatch* watch = FindObjectOfType<DeadEndWatch>();
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->stuckSince().has_value()) << "not before a few quiet seconds";

    ASSERT_TRUE(game.RunUntil([&] { return Shown(game, "StuckRetryButton"); }, 5 * 60));
    EXPECT_LE(game.rt().time().time - cappedAt, 5.0f);
    const Text* message = FindText(game, "Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, "Out of rope \u2014 pull tight or retry");

    nlohmann::json report;
    FillGameReport(report);
    ASSERT_EQ(report["levels"].size(), 1u);
    const nlohmann::json& entry = report["levels"][0];
    EXPECT_TRUE(entry["result"].is_null()) << "stuck is not lost";
    ASSERT_TRUE(entry["stuck"].is_number());
    const float levelTime = entry["seconds"].get<float>();
    // Both are the same moment in level seconds; the tolerance covers the trip through JSON.
    EXPECT_NEAR(entry["stuck"].get<float>(), *watch->stuckSince(), 1e-4f);
    EXPECT_LE(entry["stuck"].get<float>(), levelTime);
    // The level time less the time since the cap is the level time at the cap, the earliest moment
    // to be stuck. Capped 4 s ago in a level 14 s old, that is 10 or later.
    EXPECT_GE(entry["stuck"].get<float>(), levelTime - (game.rt().time().time - cappedAt));

    // Its Retry plays the same level again at once, no countdown.
    CountdownSeen countdown;
    game.afterFrame = [&] { countdown.Watch(game); };
    ASSERT_TRUE(game.TapButton("StuckRetryButton"));
    ASSERT_TRUE(game.RunUntil([&] { return game.history().size() == 2u; }, 10));
    // A few more frames under the watcher, so digits that came up just after the reload would be
    // caught.
    game.Run(5);
    EXPECT_EQ(game.state(), GameState::Started);
    EXPECT_FALSE(countdown.seen);
    // Retrying from a dead end leaves the first attempt without a result, unlike the cut, which
    // records a loss. The stuck mark stays with that attempt and isn't carried into the new one.
    EXPECT_FALSE(game.history()[0].won.has_value());
    EXPECT_TRUE(game.history()[0].stuck.has_value());
    EXPECT_FALSE(game.history()[1].stuck.has_value());
    EXPECT_FALSE(Shown(game, "StuckRetryButton"));
}

TEST(RetryTest, TheHudCountsTheFruitsLeftAndDrainsTheRopeGauge) {
    GameHarness game({{"000.json", OneOrange(0)}, {"001.json", OneOrange(1)}});
    ASSERT_TRUE(game.WaitForPlay());
    game.Run(2);
    const Text* count = FindText(game, "FruitCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, "1");
    const Image* gauge = nullptr;
    for (Image* i : game.rt().scenes().FindObjectsOfType<Image>())
        if (i->gameObject()->name() == "RopeGauge") gauge = i;
    ASSERT_NE(gauge, nullptr);
    const PlayerController* player = game.player();
    const float full = gauge->fill();
    // The gauge shows the share of rope still unspent: 2 units out of a cap of 8 would read 0.75.
    EXPECT_NEAR(full, 1.0f - player->rope->restLength() / player->maxRopeLength, 1e-4f);
    game.WalkTo({0, 0, -1}, 0.3f);
    game.Run(1);
    EXPECT_LT(gauge->fill(), full) << "rope paid out";
    // Looser than the check at rest, as the rope's length may still be changing around the frame
    // in which the gauge is read.
    EXPECT_NEAR(gauge->fill(), 1.0f - player->rope->restLength() / player->maxRopeLength, 0.02f);
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    game.Run(1);
    // The text found at the start can still be read, since no button has been tapped to leave the
    // level.
    EXPECT_EQ(count->text, "0");
}

}  // namespace
}  // namespace pulpline::test
