// Input: the state the game reads each frame — primary pointer (down / held / up this frame and its
// position in screen pixels, origin bottom-left), mouse buttons, named axes and keys. A backend or a
// script (InputSource) fills it in frame phase 3; the window backend and the headless runner share it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/math/vector2.h"

namespace pulpline {

enum class KeyCode : int {
    None = 0,
    Space,
    Escape,
    Return,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    D,
    S,
    W,
    Q,
    E,
    R,
    F,
    Z,
    X,
    C,
    LeftShift,
    LeftControl,
    Count
};

struct InputState {
    // Primary pointer (mouse button 0 or the first touch).
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;
    bool pointerUp = false;  // went up this frame
    // Went up this frame because the platform took it away (a cancelled touch): nothing clicks.
    bool pointerCancelled = false;
    Vector2 pointerPosition{};

    // Mouse buttons 0..2: held, down this frame, up this frame.
    std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
    float scrollDelta = 0.0f;
    Vector2 mouseDelta{};  // pixels moved this frame

    // Desktop steering from arrows / WASD, each in [-1, 1].
    float horizontal = 0.0f, vertical = 0.0f;

    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld{}, keyDown{}, keyUp{};

    // Counts BeginFrame calls, so a reader can tell whether it has already seen this frame's sample.
    uint32_t serial = 0;

    // Clears the "this frame" edges; held state stays.
    void BeginFrame() {
        ++serial;
        pointerDown = pointerUp = pointerCancelled = false;
        mouseDown.fill(false);
        mouseUp.fill(false);
        keyDown.fill(false);
        keyUp.fill(false);
        scrollDelta = 0.0f;
        mouseDelta = {};
    }
    // Sets the primary pointer's held state and derives the edges.
    void SetPointer(bool held, Vector2 position);
    void SetKey(KeyCode key, bool held);
};

// Fills the input state at the start of each frame (window events, a script, the autopilot).
class InputSource {
  public:
    virtual ~InputSource() = default;
    // `frame` counts from 1; `time` is the scaled time of the frame in seconds.
    virtual void Sample(InputState& state, int frame, float time) = 0;
};

// Reads the live runtime's input, named as the game uses it.
class Input {
  public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    // "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"; 0 for other names. A view, so
    // a per-frame read of a long name allocates nothing.
    static float GetAxis(std::string_view name);
    static const InputState& state();
};

}  // namespace pulpline
