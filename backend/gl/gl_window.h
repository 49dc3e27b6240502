// GlWindow: a GLFW window with a current OpenGL ES 3.0 context (native GLX/WGL first, EGL as a fallback,
// which Xvfb sometimes needs). Used by the window runner and, hidden, by the window tests.
#pragma once

#include <string>

struct GLFWwindow;

namespace pulpline::gl {

struct WindowConfig {
    int width = 540, height = 960;  // screen points
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
    std::string title = "Pulpline";
};

class GlWindow {
  public:
    GlWindow() = default;
    ~GlWindow() { Close(); }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // False, with a message, when no display or no GLES 3 context can be had.
    bool Open(const WindowConfig& config, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    GLFWwindow* handle() const { return window_; }
    void PollEvents();
    void SwapBuffers();
    bool shouldClose() const;
    void RequestClose();
    // Framebuffer pixels (differs from the window size on high-DPI screens).
    void FramebufferSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void SetVsync(bool on);
    // Seconds on GLFW's monotonic clock.
    static double Now();

  private:
    GLFWwindow* window_ = nullptr;
};

}  // namespace pulpline::gl
