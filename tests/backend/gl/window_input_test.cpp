#include "backend/gl/window_input.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "backend/gl/gl_window.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

// Without a window the events still turn into state; only the pixel scale needs one.
class WindowInputTest : public ::testing::Test {
  protected:
    // Runs one frame. BeginFrame() has to come before Sample(), and both work on the same `state`
    // each time. The result is a copy, so a test can keep it while later frames go on.
    InputState Next() {
        state.BeginFrame();
        input.Sample(state, ++frame, 0.0f);
        return state;
    }
    WindowInput input{nullptr};
    InputState state;
    int frame = 0;
};

TEST_F(WindowInputTest, AClickBetweenTwoFramesIsAPressThenAReleaseAHoldIsOnePressOnly) {
    input.OnButton(0, true);
    input.OnButton(0, false);
    InputState s = Next();
    EXPECT_TRUE(s.pointerDown);
    EXPECT_TRUE(s.pointerHeld);
    s = Next();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
    s = Next();
    EXPECT_FALSE(s.pointerUp || s.pointerDown || s.pointerHeld);

    input.OnButton(0, true);
    EXPECT_TRUE(Next().pointerDown);
    EXPECT_TRUE(input.primaryBusy());
    for (int i = 0; i < 3; ++i) {
        s = Next();
        EXPECT_TRUE(s.pointerHeld);
        EXPECT_FALSE(s.pointerDown);
    }
    input.OnButton(0, false);
    EXPECT_TRUE(Next().pointerUp);
    EXPECT_FALSE(input.primaryBusy());
}

// The page resizes its canvas for a change of quality only while the pointer is not busy: a press or a
// release not yet sampled would land at pixels of another size (a tap on a button missing it).
TEST_F(WindowInputTest, ATapBetweenTwoFramesKeepsThePointerBusyUntilItsReleaseIsSampled) {
    EXPECT_FALSE(input.primaryBusy());
    input.OnButton(0, true);
    input.OnButton(0, false);
    EXPECT_TRUE(input.primaryBusy()) << "down and up, not yet sampled";
    EXPECT_TRUE(Next().pointerDown);
    EXPECT_TRUE(input.primaryBusy()) << "the release is the next frame's";
    EXPECT_TRUE(Next().pointerUp);
    EXPECT_FALSE(input.primaryBusy());
    // Down in one frame, up before the next: the release is still to be seen.
    input.OnButton(0, true);
    EXPECT_TRUE(Next().pointerDown);
    input.OnButton(0, false);
    EXPECT_TRUE(input.primaryBusy());
    EXPECT_TRUE(Next().pointerUp);
    EXPECT_FALSE(input.primaryBusy());
    input.OnButton(1, true);
    EXPECT_FALSE(input.primaryBusy()) << "another button is not the pointer";
}

TEST_F(WindowInputTest, ACancelledPointerGoesUpMarkedCancelledOnce) {
    input.OnButton(0, true);
    EXPECT_TRUE(Next().pointerDown);
    input.OnPointerCancel();
    InputState s = Next();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_TRUE(s.pointerCancelled);
    EXPECT_FALSE(s.pointerHeld);
    input.OnButton(0, true);
    input.OnButton(0, false);
    s = Next();
    EXPECT_TRUE(s.pointerDown);
    s = Next();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerCancelled) << "an ordinary release after a cancel clicks";
    input.OnPointerCancel();  // nothing held: nothing to cancel
    s = Next();
    EXPECT_FALSE(s.pointerUp || s.pointerCancelled);
    // Pressed and cancelled between two frames: a press, then a cancelled release.
    input.OnButton(0, true);
    input.OnPointerCancel();
    EXPECT_TRUE(Next().pointerDown);
    s = Next();
    EXPECT_TRUE(s.pointerUp && s.pointerCancelled);
}

TEST_F(WindowInputTest, OtherButtonsAndTheWheelHaveTheirOwnEdges) {
    input.OnButton(1, true);
    input.OnButton(7, true);  // beyond the three buttons the state names: ignored
    input.OnScroll(1.5);
    input.OnScroll(0.5);
    // Wheel steps within a frame add up, 1.5 + 0.5 = 2, and the total starts from zero in the next
    // one.
    InputState s = Next();
    EXPECT_TRUE(s.mouseDown[1]);
    EXPECT_FALSE(s.pointerHeld);
    EXPECT_FLOAT_EQ(s.scrollDelta, 2.0f);
    input.OnButton(1, false);
    s = Next();
    EXPECT_TRUE(s.mouseUp[1]);
    EXPECT_FLOAT_EQ(s.scrollDelta, 0.0f);
}

TEST_F(WindowInputTest, ArrowsAndWasdSteerWithDiagonalsNoStrongerThanStraightMoves) {
    struct Case {
        std::initializer_list<int> keys;
        float horizontal, vertical;
    };
    // One over the square root of two: two keys at right angles give (1, 1), scaled back to length
    // 1. Opposite keys cancel first, so left + right + up is plain (0, 1).
    const float d = 0.70710678f;
    const Case cases[] = {
        {{}, 0, 0},
        {{GLFW_KEY_D}, 1, 0},
        {{GLFW_KEY_LEFT}, -1, 0},
        {{GLFW_KEY_LEFT, GLFW_KEY_A}, -1, 0},  // the same way twice is not faster
        {{GLFW_KEY_W, GLFW_KEY_D}, d, d},
        {{GLFW_KEY_DOWN, GLFW_KEY_LEFT}, -d, -d},
        {{GLFW_KEY_LEFT, GLFW_KEY_RIGHT, GLFW_KEY_UP}, 0, 1},
        {{GLFW_KEY_F12}, 0, 0},
    };
    for (const Case& c : cases) {
        // The keys are never released, so each case needs its own input to start with none held.
        WindowInput fresh(nullptr);
        for (int k : c.keys) fresh.OnKey(k, true);
        InputState s;
        s.BeginFrame();
        fresh.Sample(s, 1, 0.0f);
        EXPECT_NEAR(s.horizontal, c.horizontal, 1e-5f) << "keys: " << c.keys.size();
        EXPECT_NEAR(s.vertical, c.vertical, 1e-5f) << "keys: " << c.keys.size();
    }
}

TEST_F(WindowInputTest, KeysHaveEdgesAndEscapeAsksToQuit) {
    input.OnKey(GLFW_KEY_SPACE, true);
    InputState s = Next();
    EXPECT_TRUE(s.keyDown[static_cast<size_t>(KeyCode::Space)]);
    EXPECT_FALSE(input.escapePressed());
    input.OnKey(GLFW_KEY_SPACE, false);
    s = Next();
    EXPECT_TRUE(s.keyUp[static_cast<size_t>(KeyCode::Space)]);
    input.OnKey(GLFW_KEY_ESCAPE, true);
    // Read straight after the event: no frame has to be sampled in between.
    EXPECT_TRUE(input.escapePressed());
}

TEST_F(WindowInputTest, AKeyTappedBetweenTwoFramesIsAPressThenARelease) {
    const auto escape = static_cast<size_t>(KeyCode::Escape);
    input.OnKey(GLFW_KEY_ESCAPE, true);
    input.OnKey(GLFW_KEY_ESCAPE, false);
    InputState s = Next();
    EXPECT_TRUE(s.keyDown[escape]);
    s = Next();
    EXPECT_TRUE(s.keyUp[escape]);
    s = Next();
    EXPECT_FALSE(s.keyHeld[escape] || s.keyDown[escape] || s.keyUp[escape]);
    // A tapped arrow steers for its one frame.
    input.OnKey(GLFW_KEY_RIGHT, true);
    input.OnKey(GLFW_KEY_RIGHT, false);
    EXPECT_FLOAT_EQ(Next().horizontal, 1.0f);
    EXPECT_FLOAT_EQ(Next().horizontal, 0.0f);
}

TEST(WindowInputPixels, PositionsAreFramebufferPixelsFromTheBottomLeftOfTheColumnAndMovesGiveADelta) {
    GlWindow window;
    WindowConfig config;
    config.width = 64;
    config.height = 48;
    config.visible = false;
    std::string error;
    if (!window.Open(config, error)) GTEST_SKIP() << "no display: " << error;
    PinLoadedLibraries();
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(window.handle(), &ww, &wh);
    glfwGetFramebufferSize(window.handle(), &fw, &fh);
    ASSERT_GT(ww, 0);
    const float sx = static_cast<float>(fw) / ww, sy = static_cast<float>(fh) / wh;
    // The window is wider than 3:4: positions count from its portrait column's left edge.
    const ScreenColumn column = PortraitColumn(fw, fh);
    ASSERT_GT(column.x, 0);

    WindowInput input(window.handle());
    InputState s;
    input.OnCursor(10.0, 5.0);  // window points, y down
    s.BeginFrame();
    input.Sample(s, 1, 0.0f);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 10.0f * sx - static_cast<float>(column.x));
    EXPECT_FLOAT_EQ(s.pointerPosition.y, (static_cast<float>(wh) - 5.0f) * sy);
    EXPECT_FLOAT_EQ(s.mouseDelta.x, 0.0f);  // no delta from the first sample

    input.OnCursor(14.0, 9.0);
    s.BeginFrame();
    input.Sample(s, 2, 0.0f);
    EXPECT_FLOAT_EQ(s.mouseDelta.x, 4.0f * sx);
    EXPECT_FLOAT_EQ(s.mouseDelta.y, -4.0f * sy);  // down the window is down the screen
}

}  // namespace
}  // namespace pulpline::gl::test
