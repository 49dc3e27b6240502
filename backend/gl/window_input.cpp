/*
 * Gathers window events between frames and turns them into one InputState per Sample call. The
 * handlers keep the current levels in held_ and keys_ and mark presses begun since the last frame.
 * Sample merges both, stretches short taps across two frames and consumes the marks and the
 * scroll, so a second call in one frame would lose input. Callbacks find the object through the
 * window's user pointer, which this class claims for itself.
 */
#include "backend/gl/window_input.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace pulpline::gl {

namespace {

WindowInput* From(GLFWwindow* w) { return static_cast<WindowInput*>(glfwGetWindowUserPointer(w)); }

KeyCode MapKey(int key) {
    switch (key) {
        case GLFW_KEY_SPACE:
            return KeyCode::Space;
        case GLFW_KEY_ESCAPE:
            return KeyCode::Escape;
        case GLFW_KEY_ENTER:
            return KeyCode::Return;
        case GLFW_KEY_KP_ENTER:
            return KeyCode::Return;
        case GLFW_KEY_BACKSPACE:
            return KeyCode::Backspace;
        case GLFW_KEY_TAB:
            return KeyCode::Tab;
        case GLFW_KEY_LEFT:
            return KeyCode::LeftArrow;
        case GLFW_KEY_RIGHT:
            return KeyCode::RightArrow;
        case GLFW_KEY_UP:
            return KeyCode::UpArrow;
        case GLFW_KEY_DOWN:
            return KeyCode::DownArrow;
        case GLFW_KEY_A:
            return KeyCode::A;
        case GLFW_KEY_D:
            return KeyCode::D;
        case GLFW_KEY_S:
            return KeyCode::S;
        case GLFW_KEY_W:
            return KeyCode::W;
        case GLFW_KEY_Q:
            return KeyCode::Q;
        case GLFW_KEY_E:
            return KeyCode::E;
        case GLFW_KEY_R:
            return KeyCode::R;
        case GLFW_KEY_F:
            return KeyCode::F;
        case GLFW_KEY_Z:
            return KeyCode::Z;
        case GLFW_KEY_X:
            return KeyCode::X;
        case GLFW_KEY_C:
            return KeyCode::C;
        case GLFW_KEY_LEFT_SHIFT:
            return KeyCode::LeftShift;
        case GLFW_KEY_LEFT_CONTROL:
            return KeyCode::LeftControl;
        default:
            return KeyCode::None;
    }
}

}  // namespace

WindowInput::WindowInput(GLFWwindow* window) : window_(window) {
    if (!window_) return;
    // Set before the callbacks, because From() hands them this pointer and they use it unchecked;
    // the destructor undoes the two in the opposite order.
    glfwSetWindowUserPointer(window_, this);
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) { From(w)->OnCursor(x, y); });
    glfwSetMouseButtonCallback(
        window_, [](GLFWwindow* w, int b, int action, int) { From(w)->OnButton(b, action == GLFW_PRESS); });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double, double dy) { From(w)->OnScroll(dy); });
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int) {
        // A repeat passed on would arrive as pressed = false and release a key that is still down.
        if (action != GLFW_REPEAT) From(w)->OnKey(key, action == GLFW_PRESS);
    });
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    cursor_ = {static_cast<float>(x), static_cast<float>(y)};
}

WindowInput::~WindowInput() {
    if (!window_) return;
    glfwSetCursorPosCallback(window_, nullptr);
    glfwSetMouseButtonCallback(window_, nullptr);
    glfwSetScrollCallback(window_, nullptr);
    glfwSetKeyCallback(window_, nullptr);
    glfwSetWindowUserPointer(window_, nullptr);
}

void WindowInput::OnCursor(double x, double y) { cursor_ = {static_cast<float>(x), static_cast<float>(y)}; }

void WindowInput::OnButton(int button, bool pressed) {
    if (button < 0 || button >= 3) return;
    if (pressed && !held_[button]) pressedSince_[button] = true;
    held_[button] = pressed;
    // A new press or release replaces a cancel that Sample has not reported yet.
    if (button == 0) cancelPending_ = false;
}

void WindowInput::OnPointerCancel() {
    // pressedSince_[0] is left set, so a touch begun and cancelled between frames still shows as a
    // press, then as a cancelled release.
    if (!held_[0] && !pressedSince_[0]) return;
    held_[0] = false;
    cancelPending_ = true;
}

void WindowInput::OnScroll(double dy) { scroll_ += static_cast<float>(dy); }

void WindowInput::OnKey(int glfwKey, bool pressed) {
    // Latched: nothing in this class clears it, so it can be polled late.
    if (glfwKey == GLFW_KEY_ESCAPE && pressed) escape_ = true;
    const KeyCode k = MapKey(glfwKey);
    if (k == KeyCode::None) return;
    const auto i = static_cast<size_t>(k);
    if (pressed && !keys_[i]) keyPressedSince_[i] = true;
    keys_[i] = pressed;
}

Vector2 WindowInput::ToPixels(Vector2 p) const {
    int ww = 0, wh = 0, fw = 0, fh = 0;
    if (window_) {
        glfwGetWindowSize(window_, &ww, &wh);
        glfwGetFramebufferSize(window_, &fw, &fh);
    }
    // Without a usable window size there is no height to flip about, so y is only negated.
    if (ww <= 0 || wh <= 0) return {p.x, -p.y};
    const float sx = static_cast<float>(fw) / ww, sy = static_cast<float>(fh) / wh;
    // In a 400 x 300 window with an 800 x 600 framebuffer, (100, 50) becomes (200, 500).
    return {p.x * sx, (static_cast<float>(wh) - p.y) * sy};
}

void WindowInput::Sample(InputState& s, int, float) {
    // A press shorter than a frame is held for this frame and released in the next.
    std::array<bool, 3> held{};
    for (int b = 0; b < 3; ++b) {
        // The frame after a stretched tap reads the real level alone, so the release shows unless
        // the button is down again.
        if (releaseNext_[b]) {
            releaseNext_[b] = false;
            held[b] = held_[b];
        } else {
            held[b] = held_[b] || pressedSince_[b];
            if (pressedSince_[b] && !held_[b]) releaseNext_[b] = true;
        }
        pressedSince_[b] = false;
    }
    // The game's screen is the window's portrait column.
    int fw = 0, fh = 0;
    if (window_) glfwGetFramebufferSize(window_, &fw, &fh);
    const ScreenColumn column = window_ ? PortraitColumn(fw, fh) : ScreenColumn{};
    const Vector2 pixels = column_.Map(ToPixels(cursor_), held[0], column);
    // The first sample has no earlier position, so its delta is zero and not a jump from the
    // origin.
    s.mouseDelta = havePosition_ ? Vector2{pixels.x - lastPixels_.x, pixels.y - lastPixels_.y} : Vector2{};
    lastPixels_ = pixels;
    havePosition_ = true;
    s.SetPointer(held[0], pixels);
    sampledHeld_ = held;
    if (s.pointerUp && cancelPending_) s.pointerCancelled = true;
    // Kept while a stretched press still reads as held, so the cancel marks the release one frame
    // later.
    if (!held[0]) cancelPending_ = false;
    for (int b = 1; b < 3; ++b) {
        // Edges are found against mouseHeld as the previous call left it, so the state must carry
        // over between frames.
        if (held[b] && !s.mouseHeld[b]) s.mouseDown[b] = true;
        if (!held[b] && s.mouseHeld[b]) s.mouseUp[b] = true;
        s.mouseHeld[b] = held[b];
    }
    s.scrollDelta = scroll_;
    scroll_ = 0.0f;

    for (size_t k = 1; k < keys_.size(); ++k) {
        bool held = keys_[k];
        // Keys follow the same two-frame rule as the buttons above.
        if (keyReleaseNext_[k]) {
            keyReleaseNext_[k] = false;
        } else if (keyPressedSince_[k] && !keys_[k]) {
            held = true;
            keyReleaseNext_[k] = true;
        }
        keyPressedSince_[k] = false;
        s.SetKey(static_cast<KeyCode>(k), held);
    }
    auto key = [&](KeyCode k) { return s.keyHeld[static_cast<size_t>(k)] ? 1.0f : 0.0f; };
    // Right and D together still count as 1, and opposite directions cancel to 0.
    float h = std::fmin(1.0f, key(KeyCode::RightArrow) + key(KeyCode::D)) -
              std::fmin(1.0f, key(KeyCode::LeftArrow) + key(KeyCode::A));
    float v = std::fmin(1.0f, key(KeyCode::UpArrow) + key(KeyCode::W)) -
              std::fmin(1.0f, key(KeyCode::DownArrow) + key(KeyCode::S));
    // Diagonals are as strong as straight moves.
    const float len = std::sqrt(h * h + v * v);
    // Up and Right give a length of 1.414, so each axis becomes 0.707; with no key down, the
    // division by zero is skipped.
    if (len > 1.0f) {
        h /= len;
        v /= len;
    }
    s.horizontal = h;
    s.vertical = v;
}

}  // namespace pulpline::gl
