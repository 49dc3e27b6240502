/*
 * Turns plain held or released reports into one-frame press and release edges, and answers the
 * game's queries from the current runtime's input state. The setters compare each report with the
 * stored held value, so repeating the same report adds no edge, and edges stay set until
 * BeginFrame clears them.
 */
#include "engine/input/input.h"

#include "engine/scene/runtime.h"

namespace pulpline {

void InputState::SetPointer(bool held, Vector2 position) {
    // Must run before pointerHeld is overwritten. A press and a release within one frame leave
    // both edges set, so a quick tap is not lost.
    if (held && !pointerHeld) pointerDown = true;
    if (!held && pointerHeld) pointerUp = true;
    pointerHeld = held;
    pointerPosition = position;
    if (held && !mouseHeld[0]) mouseDown[0] = true;
    if (!held && mouseHeld[0]) mouseUp[0] = true;
    mouseHeld[0] = held;
}

void InputState::SetKey(KeyCode key, bool held) {
    const auto i = static_cast<size_t>(key);
    // Count sizes the array, so a code at or beyond it is ignored.
    if (i >= keyHeld.size()) return;
    if (held && !keyHeld[i]) keyDown[i] = true;
    if (!held && keyHeld[i]) keyUp[i] = true;
    keyHeld[i] = held;
}

// Needs a current runtime, as the pointer is used without a check.
const InputState& Input::state() { return Runtime::Current()->input(); }

static bool ButtonIn(const std::array<bool, 3>& a, int button) {
    return button >= 0 && button < 3 && a[button];
}

bool Input::GetMouseButtonDown(int button) { return ButtonIn(state().mouseDown, button); }
bool Input::GetMouseButton(int button) { return ButtonIn(state().mouseHeld, button); }
bool Input::GetMouseButtonUp(int button) { return ButtonIn(state().mouseUp, button); }
Vector2 Input::mousePosition() { return state().pointerPosition; }
static bool KeyIn(const std::array<bool, static_cast<size_t>(KeyCode::Count)>& a, KeyCode key) {
    const auto i = static_cast<size_t>(key);  // a negative code wraps to a huge index and is refused too
    return i < a.size() && a[i];
}

bool Input::GetKey(KeyCode key) { return KeyIn(state().keyHeld, key); }
bool Input::GetKeyDown(KeyCode key) { return KeyIn(state().keyDown, key); }

float Input::GetAxis(std::string_view name) {
    const InputState& s = state();
    if (name == "Horizontal") return s.horizontal;
    if (name == "Vertical") return s.vertical;
    // Pixels are scaled to a tenth: a move of 30 pixels reads as 3.
    if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return s.scrollDelta * 0.1f;
    return 0.0f;
}

}  // namespace pulpline
