// PortraitColumn: the part of a window the game's screen fills. The game is laid out for a portrait
// phone; a window up to 3:4 (width / height) is all screen, a wider one keeps a centred column of 3:4
// and bars either side, so the play and the interface keep their portrait size instead of stretching.
// The runtime's screen size, the interface's canvas and the 3D view's viewport are the column's.
//
// ColumnPointer maps a window's pointer into the column. A press that lands on a bar is moved in to
// the column's nearest edge, and the whole drag moves by the same amount, so a thumb on the bars
// still steers the joystick as far as it would from that edge.
#pragma once

#include "engine/math/vector2.h"

namespace pulpline {

struct ScreenColumn {
    int x = 0, y = 0;  // its bottom-left corner in the window's pixels (origin bottom-left)
    int width = 0, height = 0;

    float aspect() const {
        return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    }
};

inline constexpr float kWidestScreenAspect = 0.75f;

ScreenColumn PortraitColumn(int windowWidth, int windowHeight);

class ColumnPointer {
  public:
    // `window` in the window's pixels (origin bottom-left); `held` is the primary pointer this frame.
    // Returns the point in the column's pixels (origin at its bottom-left corner); an empty column
    // leaves it as it is.
    Vector2 Map(Vector2 window, bool held, const ScreenColumn& column);

  private:
    bool held_ = false;
    float shift_ = 0.0f;  // for the drag in progress
};

}  // namespace pulpline
