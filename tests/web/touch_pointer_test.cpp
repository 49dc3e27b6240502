/*
 * Finger events go into a TouchPointer, which drives the WindowInput it was built on, and the
 * tests check the single pointer that comes out. Nothing is read until Next() samples the input
 * into the shared state, so events sent between two calls land in the same frame. Where a test
 * calls Next() is therefore part of its scenario.
 */
#include "backend/gl/touch_pointer.h"

#include <gtest/gtest.h>

#include "backend/gl/window_input.h"

namespace pulpline::gl {
namespace {

// Without a window, window coordinates (x, y down) come out as pixels (x, -y).
class TouchPointerTest : public ::testing::Test {
  protected:
    // Runs one frame on the state kept from the frame before, so a press shows as down once and
    // then only as held. The result is a copy that later frames leave alone.
    InputState Next() {
        state.BeginFrame();
        input.Sample(state, ++frame, 0.0f);
        return state;
    }
    WindowInput input{nullptr};
    // Declared after the input because members are initialised in this order and it is constructed
    // from it.
    TouchPointer touch{input};
    InputState state;
    int frame = 0;
};

TEST_F(TouchPointerTest, TheFirstFingerIsThePointerUntilItLifts) {
    touch.Start(7, 100, 200);
    InputState s = Next();
    EXPECT_TRUE(s.pointerDown);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 100);
    EXPECT_FLOAT_EQ(s.pointerPosition.y, -200);
    touch.Move(7, 130, 180);
    s = Next();
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_FALSE(s.pointerDown);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 130);
    // Movement since the last frame: 130 - 100.
    EXPECT_FLOAT_EQ(s.mouseDelta.x, 30);
    touch.End(7, 140, 170);  // lifted a little further on
    s = Next();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 140);
    EXPECT_FALSE(touch.down());
}

TEST_F(TouchPointerTest, FingersThatLandWhileOneIsDownAreIgnoredForTheirWholeTouch) {
    touch.Start(1, 100, 100);
    touch.Start(2, 500, 500);
    touch.Move(2, 600, 600);
    InputState s = Next();
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 100);
    touch.End(2, 600, 600);
    s = Next();
    EXPECT_TRUE(s.pointerHeld) << "the second finger lifting must not release the first";

    touch.Start(3, 300, 300);
    touch.End(1, 110, 100);
    s = Next();
    EXPECT_TRUE(s.pointerUp);
    touch.Move(3, 320, 320);  // landed while finger 1 was down: still not the pointer
    // The position stays at 110, where finger 1 lifted, instead of following finger 3 to 320.
    s = Next();
    EXPECT_FALSE(s.pointerHeld);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 110);
    touch.End(3, 320, 320);

    touch.Start(4, 50, 60);  // the next touch on an empty screen is the pointer again
    s = Next();
    EXPECT_TRUE(s.pointerDown);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 50);
}

TEST_F(TouchPointerTest, ATapBetweenTwoFramesStillPressesAndReleases) {
    touch.Start(9, 10, 20);
    touch.End(9, 10, 20);
    InputState s = Next();
    EXPECT_TRUE(s.pointerDown);
    EXPECT_TRUE(s.pointerHeld);
    // No event comes in between: the release from the first frame is held back to this one, so the
    // press is seen first.
    s = Next();
    EXPECT_TRUE(s.pointerUp);
    EXPECT_FALSE(s.pointerHeld);
}

TEST_F(TouchPointerTest, ACancelledFingerGoesUpCancelledAndSteersNothingUntilItLifts) {
    touch.Start(3, 100, 100);
    Next();
    touch.Cancel(4);  // another finger's cancel
    EXPECT_TRUE(Next().pointerHeld);
    touch.Cancel(3);
    InputState s = Next();
    EXPECT_TRUE(s.pointerUp && s.pointerCancelled);
    EXPECT_FALSE(touch.down());
    // Finger 3 is still on the screen after its cancel, so its moves must not press again.
    touch.Move(3, 300, 300);
    s = Next();
    EXPECT_FALSE(s.pointerHeld || s.pointerDown);
    touch.End(3, 300, 300);
    // Let go by the page (a turned phone): the same.
    touch.Start(5, 10, 10);
    Next();
    touch.CancelAny();
    s = Next();
    EXPECT_TRUE(s.pointerUp && s.pointerCancelled);
    touch.CancelAny();  // nothing down
    EXPECT_FALSE(Next().pointerUp);
}

TEST_F(TouchPointerTest, AnEndForAFingerNeverSeenDoesNothing) {
    touch.End(5, 10, 10);
    touch.Move(5, 20, 20);
    const InputState s = Next();
    EXPECT_FALSE(s.pointerDown || s.pointerHeld || s.pointerUp);
}

}  // namespace
}  // namespace pulpline::gl
