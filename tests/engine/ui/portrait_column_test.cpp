// The portrait column: a window up to 3:4 is all screen; a wider one keeps a centred 3:4 column, and
// the interface laid out in that column (an Expand canvas) keeps the portrait reference's full height,
// so nothing laid out for a phone runs into anything else. A press on the bars is moved in to the
// column's edge with its whole drag.
#include "engine/ui/portrait_column.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"

namespace pulpline {
namespace {

struct ColumnCase {
    int windowWidth, windowHeight;
    int x, width;
};

TEST(PortraitColumn, WideWindowsKeepACentredColumnOfAtMostThreeToFour) {
    const ColumnCase cases[] = {
        {960, 540, 277, 405},    // landscape
        {800, 800, 100, 600},    // square
        {1920, 1080, 555, 810},  // a desktop monitor
        {3000, 100, 1462, 75},   // a strip
        {600, 800, 0, 600},      // exactly 3:4: all of it
        {540, 960, 0, 540},      // portrait: unchanged
        {390, 844, 0, 390},      // a tall phone: unchanged
        {0, 0, 0, 0},            // minimised
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        const ScreenColumn col = PortraitColumn(c.windowWidth, c.windowHeight);
        EXPECT_EQ(col.x, c.x);
        EXPECT_EQ(col.width, c.width);
        EXPECT_EQ(col.y, 0);
        EXPECT_EQ(col.height, c.windowHeight);
        if (col.height > 0) {
            EXPECT_LE(col.aspect(), kWidestScreenAspect + 1e-6f);
            EXPECT_LE(std::abs((c.windowWidth - col.width - col.x) - col.x), 1);  // centred
        }
    }
}

TEST(PortraitColumn, AnExpandCanvasInTheColumnIsAtLeastThePortraitReference) {
    const Vector2 reference{1080, 1920};
    for (Vector2 window : {Vector2{960, 540}, Vector2{800, 800}, Vector2{600, 800}, Vector2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        const ScreenColumn col = PortraitColumn(static_cast<int>(window.x), static_cast<int>(window.y));
        const Vector2 screen{static_cast<float>(col.width), static_cast<float>(col.height)};
        const float scale = Canvas::ScaleFor(screen, reference, CanvasScaleMode::Expand, 0.0f);
        // The whole portrait layout fits: full height, the width of the reference or more.
        EXPECT_NEAR(screen.y / scale, 1920.0f, 0.01f);
        EXPECT_GE(screen.x / scale, 1080.0f - 0.01f);
        EXPECT_LE(screen.x / scale / (screen.y / scale), kWidestScreenAspect + 1e-4f);
    }
    // On portrait phones it is the width match the interface always had.
    for (Vector2 phone : {Vector2{540, 960}, Vector2{390, 844}, Vector2{1080, 2340}})
        EXPECT_FLOAT_EQ(Canvas::ScaleFor(phone, reference, CanvasScaleMode::Expand, 0.0f),
                        Canvas::ScaleFor(phone, reference, 0.0f));
}

TEST(ColumnPointer, MapsIntoTheColumnAndMovesAPressOnTheBarsInWithItsWholeDrag) {
    const ScreenColumn col = PortraitColumn(960, 540);  // x 277 .. 682
    ColumnPointer p;
    // Inside: the column's own pixels, also when the drag leaves it.
    EXPECT_EQ(p.Map({400, 100}, false, col).x, 123.0f);
    EXPECT_EQ(p.Map({400, 100}, true, col).x, 123.0f);
    EXPECT_EQ(p.Map({100, 120}, true, col).x, -177.0f);
    EXPECT_EQ(p.Map({100, 120}, false, col).y, 120.0f);
    // Pressed on the left bar: lands on the column's edge, and the drag keeps the same shift.
    EXPECT_EQ(p.Map({177, 200}, true, col).x, 0.0f);
    EXPECT_EQ(p.Map({257, 210}, true, col).x, 80.0f);
    EXPECT_EQ(p.Map({97, 210}, true, col).x, -80.0f);
    EXPECT_EQ(p.Map({97, 210}, false, col).x, -80.0f);   // released where the drag was
    EXPECT_EQ(p.Map({97, 210}, false, col).x, -180.0f);  // then plain again
    // Pressed on the right bar: the last pixel of the column.
    EXPECT_EQ(p.Map({900, 50}, true, col).x, 404.0f);
    // No screen yet: nothing is mapped.
    EXPECT_EQ(p.Map({900, 50}, true, ScreenColumn{}).x, 900.0f);
}

}  // namespace
}  // namespace pulpline
