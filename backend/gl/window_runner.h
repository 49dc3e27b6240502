// The window backend's entry: opens a GLFW window with an OpenGL ES 3 context and runs the runtime's
// frames in real time until the window closes, Escape is pressed, or a frame/second limit is reached.
// What a frame costs to draw follows the quality ladder (quality_ladder.h), in the desktop window as in
// the browser: a GPU that keeps up stays at "high". A screenshot run stays at "high" (its pictures
// must not depend on the machine's speed), and so does a player who chose "High Quality".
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
    std::optional<int> qualityStep;  // held at this step of kQualitySteps instead of following the ladder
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
    double intervalMs = 0.0;    // wall clock from one frame to the next, mean over the last kWindow

    // The drawing quality: the ladder's step (kQualitySteps), whether it is held there, the frame
    // time it last judged and how often it moved; the scene's pixels and how they were drawn.
    int qualityStep = 0;
    bool qualityPinned = false;
    double qualityMeasuredMs = 0.0;
    int qualityChanges = 0;
    int sceneWidth = 0, sceneHeight = 0;
    int shadowTaps = 0, samples = 0;
};

// Read by the running window every frame: a page or a measurement may hold the ladder at a step
// (over the player's choice), or have it judge a made-up frame interval, as a slow GPU would give.
struct WindowControls {
    std::optional<int> qualityStep;
    double simulatedIntervalMs = 0.0;  // > 0: the ladder sees this instead of the measured interval
};

// Returns the process exit code (0 on a normal close). In the browser it does not return: the page's
// animation frames run the loop from then on.
int RunWindow(Runtime& runtime, const WindowOptions& options);
// The stats of the window that is running (all zero before the first frame).
const WindowStats& CurrentWindowStats();
WindowControls& CurrentWindowControls();

}  // namespace pulpline::gl
