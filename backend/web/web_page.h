// WebPage: what the window runner needs from the browser page around GLFW (browser build only).
// - Touch: the canvas's touch events drive the primary pointer through a TouchPointer (Emscripten's
//   GLFW would press at the last mouse position instead, so its own touch listeners are removed). A
//   cancelled touch goes up without a click, and is not cancelled in the browser's sense (it cannot be).
// - Size: the canvas's drawing buffer follows its CSS size times devicePixelRatio, checked every frame
//   (resizes, rotations and zoom all land there), so the picture stays sharp on phones; the quality
//   ladder may ask for fewer pixels per CSS pixel than that. A finger down when the CSS size changes is
//   let go: the joystick's base would be at pixels that now mean another place, and steering would
//   turn round. A change of quality alone waits until no pointer is down instead.
// - Storage: the data folder (kStorageDir, mounted on IndexedDB by storage_pre.js before main) is
//   stored after each preferences write. Other tabs of the page store the same folder, so the
//   preferences keep their changes until the stored copy has them, and every store first reads the
//   stored prefs.json back and puts them on top (storage_pre.js says how).
// - Visibility and graphics: a hidden page, and a lost WebGL context until it is restored, are told to
//   the runner through PageEvents.
// - The page hears of the first drawn frame (Module.onFirstFrame), which ends its loading bar.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pulpline {
class Prefs;
}

namespace pulpline::gl {
class TouchPointer;
class WindowInput;
}  // namespace pulpline::gl

namespace pulpline::web {

// Where the game's files live in the browser; storage_pre.js mounts the same folder.
inline constexpr const char* kStorageDir = "/pulpline";
// The page's canvas, as a CSS selector.
inline constexpr const char* kCanvas = "#canvas";

// The canvas's CSS size times devicePixelRatio (at most `maxRatio`), in whole pixels (at least 1 x 1).
void CanvasTargetSize(int& width, int& height, double maxRatio = 1e9);
// The canvas's drawing-buffer pixels per CSS pixel, as it is now.
double CanvasPixelRatio();

// The page's query string ("?edit=3"), as the address bar has it.
std::string PageQuery();
// Stores the data folder in IndexedDB now (a file the editor saved).
void StoreFiles();
// Offers `text` to the person as a file download named `name`.
void OfferDownload(const std::string& name, const std::string& text);

// What the page tells the runner, as it happens (between frames).
struct PageEvents {
    std::function<void(bool hidden)> visibility;
    std::function<void()> contextLost;
    // The context is back, empty: every GL object must be made again.
    std::function<void()> contextRestored;
};

class WebPage {
  public:
    WebPage();
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Starts listening to the canvas's touches (feeding `input`), the page's visibility and the
    // WebGL context.
    void Attach(gl::WindowInput& input, PageEvents events);
    // Stores `prefs`' file after each of its writes, merged with what other tabs stored.
    void KeepStored(Prefs& prefs);
    // Resizes the canvas's drawing buffer when its CSS size or the pixel ratio changed, or when
    // `maxRatio` (the quality's pixels per CSS pixel) did and no pointer is down.
    void FollowCanvas(double maxRatio = 1e9);
    // Called after every drawn frame; the first one is announced to the page.
    void FrameDrawn();

    bool hidden() const { return hidden_; }
    bool contextLost() const { return contextLost_; }

    // The page's listeners call these.
    void SetHidden(bool hidden);
    void SetContextLost(bool lost);

  private:
    bool pointerDown() const;

    std::unique_ptr<gl::TouchPointer> touch_;
    gl::WindowInput* input_ = nullptr;
    PageEvents events_;
    double cssWidth_ = 0, cssHeight_ = 0, devicePixelRatio_ = 0;  // what the canvas size last followed
    bool announced_ = false;
    bool hidden_ = false;
    bool contextLost_ = false;
};

}  // namespace pulpline::web
