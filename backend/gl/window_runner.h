// The window backend's entry: opens a GLFW window with an OpenGL ES 3 context and runs the runtime's
// frames in real time until the window closes, Escape is pressed, or a frame/second limit is reached.
#pragma once

#include <optional>
#include <string>

namespace pulpline {
class Runtime;
}

namespace pulpline {
class InputSource;
}

namespace pulpline::gl {

struct WindowOptions {
    int width = 540, height = 960;  // window size in screen points
    std::optional<int> frames;
    std::optional<float> seconds;
    std::string screenshot;  // PNG of the last frame, written before quitting
    // Scripted pointer and keys instead of the window's (pictures of a scripted run); Escape and
    // closing the window still end it.
    InputSource* script = nullptr;
};

// Returns the process exit code (0 on a normal close).
int RunWindow(Runtime& runtime, const WindowOptions& options);

}  // namespace pulpline::gl
