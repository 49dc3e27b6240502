// What is drawn of the character moves evenly on a 60 Hz display although physics steps at 50 Hz:
// the frame-to-frame screen motion of a steady walk hardly changes from one frame to the next, while the body's own fixed-step
// positions advance by a whole step in some frames and not at all in others.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

// Stutter: how much one frame's motion differs from the next, as a share of the mean motion. The
// walk's slow trend (perspective, the rope's pull) hardly counts; a frame without a step does.
struct Spread {
    double mean = 0, stutter = 0;
};

Spread Measure(const std::vector<double>& steps) {
    Spread s;
    for (double d : steps) s.mean += d;
    s.mean /= static_cast<double>(steps.size());
    double jumps = 0;
    for (size_t i = 1; i < steps.size(); ++i) jumps += std::fabs(steps[i] - steps[i - 1]);
    s.stutter = jumps / static_cast<double>(steps.size() - 1) / s.mean;
    return s;
}

TEST(SmoothMotionTest, DrawnCharacterMovesEvenlyFrameToFrameInASteadyWalk) {
    GameHarness game({{"000.json", LevelJson(0, "[]", "[]", 40.0f)}});
    ASSERT_TRUE(game.WaitForPlay());
    game.thumb().direction = {0.0f, 1.0f};
    game.Run(30);  // up to speed
    const Transform* body = game.player()->transform();
    const Transform* visual = body->Find("Visual");
    ASSERT_NE(visual, nullptr);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    Vector3 lastDrawn = camera->WorldToScreenPoint(visual->position());
    Vector3 lastBody = camera->WorldToScreenPoint(body->position());
    std::vector<double> drawn, physics;
    for (int i = 0; i < 90; ++i) {
        game.Frame();
        const Vector3 d = camera->WorldToScreenPoint(visual->position());
        const Vector3 b = camera->WorldToScreenPoint(body->position());
        drawn.push_back(std::hypot(d.x - lastDrawn.x, d.y - lastDrawn.y));
        physics.push_back(std::hypot(b.x - lastBody.x, b.y - lastBody.y));
        lastDrawn = d;
        lastBody = b;
    }
    const Spread smooth = Measure(drawn), raw = Measure(physics);
    EXPECT_GT(smooth.mean, 1.0) << "pixels per frame: the character walks";
    EXPECT_LT(smooth.stutter, 0.02) << "mean " << smooth.mean;
    EXPECT_GT(raw.stutter, 0.3) << "the fixed steps alone stutter at 60 Hz";
}

}  // namespace
}  // namespace pulpline::test
