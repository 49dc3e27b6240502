// WebPage: what the window runner needs from the browser page around GLFW (browser build only).
// - Touch: the canvas's touch events drive the primary pointer through a TouchPointer (Emscripten's
//   GLFW would press at the last mouse position instead, so its own touch listeners are removed).
// - Size: the canvas's drawing buffer follows its CSS size times devicePixelRatio, checked every frame
//   (resizes, rotations and zoom all land there), so the picture stays sharp on phones.
// - Storage: the data folder (kStorageDir, mounted on IndexedDB by storage_pre.js before main) is
//   written back after each save; saves made while one is running are folded into one more.
// - The page hears of the first drawn frame (Module.onFirstFrame), which ends its loading bar.
#pragma once

#include <memory>

struct GLFWwindow;

namespace pulpline::gl {
class TouchPointer;
class WindowInput;
}  // namespace pulpline::gl

namespace pulpline::web {

// Where the game's files live in the browser; storage_pre.js mounts the same folder.
inline constexpr const char* kStorageDir = "/pulpline";
// The page's canvas, as a CSS selector.
inline constexpr const char* kCanvas = "#canvas";

// The canvas's CSS size times devicePixelRatio, in whole pixels (at least 1 x 1).
void CanvasTargetSize(int& width, int& height);
// Writes the data folder back to IndexedDB (asynchronous).
void PersistFiles();

class WebPage {
  public:
    WebPage();
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Starts listening to the canvas's touches, feeding `input`.
    void Attach(gl::WindowInput& input);
    // Resizes the canvas's drawing buffer when its CSS size or the pixel ratio changed.
    void FollowCanvas();
    // Called after every drawn frame; the first one is announced to the page.
    void FrameDrawn();

  private:
    std::unique_ptr<gl::TouchPointer> touch_;
    bool announced_ = false;
};

}  // namespace pulpline::web
