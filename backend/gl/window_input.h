// WindowInput: turns a GLFW window's mouse and keyboard into the engine's InputState, once per frame
// (an InputSource). Mouse button 0 is the primary pointer; positions are framebuffer pixels with the
// origin at the bottom-left, whatever the window's DPI, in the window's portrait column (portrait_column.h).
// Arrows and WASD give the steering axes; Escape asks the runner to quit. A click or a key tap that goes
// down and up between two frames still shows as a press for one frame and a release in the next (a page
// drawing few frames a second sees many).
#pragma once

#include <array>

#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/ui/portrait_column.h"

struct GLFWwindow;

namespace pulpline::gl {

class WindowInput : public InputSource {
  public:
    explicit WindowInput(GLFWwindow* window);
    ~WindowInput() override;
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    void Sample(InputState& state, int frame, float time) override;
    bool escapePressed() const { return escape_; }
    // The primary pointer (mouse button 0, or the finger that stands for it) is down, or went down or
    // up since the last frame and has yet to be seen so: its position is in the window's pixels of now,
    // which must not change meaning under it (the page waits before resizing its canvas).
    bool primaryBusy() const { return held_[0] || pressedSince_[0] || releaseNext_[0] || sampledHeld_[0]; }

    // Event entry points (GLFW callbacks call these; tests may too). Window coordinates, y down.
    void OnCursor(double x, double y);
    void OnButton(int button, bool pressed);
    // The primary pointer was taken away (a cancelled touch): it goes up without a click.
    void OnPointerCancel();
    void OnScroll(double dy);
    void OnKey(int glfwKey, bool pressed);

  private:
    Vector2 ToPixels(Vector2 windowPoint) const;

    GLFWwindow* window_;
    Vector2 cursor_{};  // window coordinates, y down
    Vector2 lastPixels_{};
    bool havePosition_ = false;
    ColumnPointer column_;
    std::array<bool, 3> held_{}, pressedSince_{}, releaseNext_{};
    std::array<bool, 3> sampledHeld_{};  // as the last frame saw them: a release since is yet to be seen
    bool cancelPending_ = false;         // the primary pointer's next release is a cancel
    float scroll_ = 0.0f;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keys_{}, keyPressedSince_{}, keyReleaseNext_{};
    bool escape_ = false;
};

}  // namespace pulpline::gl
