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

// How the running window is doing (the browser's read-out reports it).
struct WindowStats {
    long long frames = 0;
    // CPU time of a frame (input, the game's frame, the draw list, issuing GL calls) in milliseconds:
    // the mean and the longest over the last kWindow frames.
    static constexpr int kWindow = 120;
    double frameMs = 0.0, frameMsMax = 0.0;
    double firstFrameMs = 0.0;  // CPU time of the very first frame (renderer warm-up included)
    double totalMs = 0.0;       // of every frame so far: two readings give the mean between them
};

// Returns the process exit code (0 on a normal close). In the browser it does not return: the page's
// animation frames run the loop from then on.
int RunWindow(Runtime& runtime, const WindowOptions& options);
// The stats of the window that is running (all zero before the first frame).
const WindowStats& CurrentWindowStats();

}  // namespace pulpline::gl
