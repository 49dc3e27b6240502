/*
 * Cuts a window down to its centred play column and maps the pointer into it, carrying a press's
 * shift from call to call.
 */
#include "engine/ui/portrait_column.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

ScreenColumn PortraitColumn(int windowWidth, int windowHeight) {
    ScreenColumn c{0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0)};
    if (c.width <= 0 || c.height <= 0) return c;
    // A 1920 x 1080 window gets a column 810 wide at x = 555; the minimum of 1 keeps a
    // one-pixel-high window from a zero width.
    const int widest = std::max(1, static_cast<int>(std::floor(c.height * kWidestScreenAspect)));
    if (c.width > widest) {
        c.x = (c.width - widest) / 2;
        c.width = widest;
    }
    return c;
}

Vector2 ColumnPointer::Map(Vector2 window, bool held, const ScreenColumn& column) {
    if (column.width <= 0 || column.height <= 0) return window;  // no screen yet: nothing to map into
    const Vector2 local{window.x - static_cast<float>(column.x), window.y - static_cast<float>(column.y)};
    if (held && !held_) {
        const float inside = std::clamp(local.x, 0.0f, static_cast<float>(column.width - 1));
        shift_ = inside - local.x;
    }
    held_ = held;
    const Vector2 mapped{local.x + shift_, local.y};
    // Cleared only after mapping, so the release point still carries the drag's shift.
    if (!held) shift_ = 0.0f;
    return mapped;
}

}  // namespace pulpline
