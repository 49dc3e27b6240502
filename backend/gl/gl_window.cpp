/*
 * Opens and closes a GLFW window with an OpenGL ES context, and shares one GLFW library session
 * between windows. Open starts the library when g_openWindows is zero, and the Close that brings
 * the count back to zero shuts it down. GLFW reports failures through a callback, so OnGlfwError
 * parks the text in g_lastGlfwError for Open to build its message from. The other methods tolerate
 * a window that was not opened.
 */
#include "backend/gl/gl_window.h"

#include <GLFW/glfw3.h>

namespace pulpline::gl {

namespace {

int g_openWindows = 0;
std::string g_lastGlfwError;

void OnGlfwError(int, const char* message) { g_lastGlfwError = message ? message : "unknown GLFW error"; }

}  // namespace

bool GlWindow::Open(const WindowConfig& config, std::string& error) {
    // Reopening drops the old window first, so the count stays right and its handle is not lost.
    Close();
    glfwSetErrorCallback(OnGlfwError);
    if (g_openWindows == 0 && !glfwInit()) {
        error = "cannot start GLFW (no display?): " + g_lastGlfwError;
        return false;
    }
    auto hints = [&](int creationApi) {
        // Hints persist between glfwCreateWindow calls, so each attempt starts again from the
        // defaults.
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
        glfwWindowHint(GLFW_SAMPLES, 0);  // the renderer multisamples offscreen
        glfwWindowHint(GLFW_DEPTH_BITS, 0);
        glfwWindowHint(GLFW_STENCIL_BITS, 0);
        glfwWindowHint(GLFW_RESIZABLE, config.resizable ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_VISIBLE, config.visible ? GLFW_TRUE : GLFW_FALSE);
#ifdef GLFW_SCALE_TO_MONITOR  // not in the browser's GLFW
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#endif
#ifdef GLFW_SCALE_FRAMEBUFFER
        glfwWindowHint(GLFW_SCALE_FRAMEBUFFER, GLFW_TRUE);
#endif
    };
    std::string reasons;
    for (int api : {GLFW_NATIVE_CONTEXT_API, GLFW_EGL_CONTEXT_API}) {
        hints(api);
        // Cleared so that the reason added below belongs to this attempt and not to the one
        // before.
        g_lastGlfwError.clear();
        window_ = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
        if (window_) break;
        reasons += (reasons.empty() ? "" : "; ") + g_lastGlfwError;
    }
    if (!window_) {
        error = "cannot open an OpenGL ES 3.0 window: " + reasons;
        // GLFW is shut down only when no other window is using it.
        if (g_openWindows == 0) glfwTerminate();
        return false;
    }
    ++g_openWindows;
    // Must precede SetVsync: glfwSwapInterval acts on the thread's current context, not on a
    // window handle.
    glfwMakeContextCurrent(window_);
    SetVsync(config.vsync);
    return true;
}

void GlWindow::Close() {
    if (!window_) return;
    glfwDestroyWindow(window_);
    window_ = nullptr;
    if (--g_openWindows == 0) glfwTerminate();
}

void GlWindow::PollEvents() { glfwPollEvents(); }
void GlWindow::SwapBuffers() {
    if (window_) glfwSwapBuffers(window_);
}
// A window that is not open counts as closing, so a loop that tests this ends.
bool GlWindow::shouldClose() const { return !window_ || glfwWindowShouldClose(window_); }
void GlWindow::RequestClose() {
    if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}
void GlWindow::FramebufferSize(int& w, int& h) const {
    w = h = 0;
    if (window_) glfwGetFramebufferSize(window_, &w, &h);
}
void GlWindow::WindowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) glfwGetWindowSize(window_, &w, &h);
}
void GlWindow::SetVsync(bool on) {
    if (window_) glfwSwapInterval(on ? 1 : 0);
}
double GlWindow::Now() { return glfwGetTime(); }

}  // namespace pulpline::gl
