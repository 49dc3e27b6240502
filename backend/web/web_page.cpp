#include "backend/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "backend/gl/touch_pointer.h"
#include "backend/gl/window_input.h"

namespace pulpline::web {

namespace {

// The EM_JS bodies are JavaScript, which clang-format would mangle.
// clang-format off

// Resizes the canvas through Emscripten's own helper, which tells its GLFW the new size too (window and
// framebuffer then agree with the canvas, and mouse positions stay in canvas pixels).
EM_JS(void, pl_set_canvas_size, (int width, int height), {
    if (typeof Browser !== 'undefined' && Browser.setCanvasSize) {
        Browser.setCanvasSize(width, height);
    } else {
        Module['canvas'].width = width;
        Module['canvas'].height = height;
    }
});

// Emscripten's GLFW turns touches into mouse presses at the last mouse position; TouchPointer does it
// properly, so GLFW's touch listeners go.
EM_JS(void, pl_drop_glfw_touch_listeners, (), {
    var c = Module['canvas'];
    if (typeof GLFW === 'undefined' || !c) return;
    c.removeEventListener('touchmove', GLFW.onMousemove, true);
    c.removeEventListener('touchstart', GLFW.onMouseButtonDown, true);
    c.removeEventListener('touchcancel', GLFW.onMouseButtonUp, true);
    c.removeEventListener('touchend', GLFW.onMouseButtonUp, true);
});

// One sync at a time: a save during a sync asks for one more when it ends. Module.pulplineStorage
// tells the page (and the browser test) whether a write is still on its way.
EM_JS(void, pl_persist_files, (), {
    var s = Module['pulplineStorage'] || (Module['pulplineStorage'] = {busy: false, again: false, saves: 0});
    if (s.busy) {
        s.again = true;
        return;
    }
    s.busy = true;
    var run = function() {
        FS.syncfs(false, function(err) {
            if (err) console.warn('pulpline: progress could not be stored in this browser (' + err + ')');
            else s.saves++;
            if (s.again) {
                s.again = false;
                run();
            } else {
                s.busy = false;
            }
        });
    };
    run();
});

EM_JS(void, pl_announce_first_frame, (), {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
});

// clang-format on

// Touch positions come in CSS pixels of the canvas; window coordinates are its drawing-buffer pixels.
void CssToWindow(const EmscriptenTouchPoint& t, double& x, double& y) {
    double cssW = 0, cssH = 0;
    int w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    x = cssW > 0 ? t.targetX * (w / cssW) : t.targetX;
    y = cssH > 0 ? t.targetY * (h / cssH) : t.targetY;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* touch = static_cast<gl::TouchPointer*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        double x = 0, y = 0;
        CssToWindow(t, x, y);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                touch->Start(t.identifier, x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                touch->Move(t.identifier, x, y);
                break;
            default:  // end or cancel
                touch->End(t.identifier, x, y);
                break;
        }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

}  // namespace

void CanvasTargetSize(int& width, int& height) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    height = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
}

void PersistFiles() { pl_persist_files(); }

WebPage::WebPage() = default;

WebPage::~WebPage() {
    if (!touch_) return;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
}

void WebPage::Attach(gl::WindowInput& input) {
    touch_ = std::make_unique<gl::TouchPointer>(input);
    pl_drop_glfw_touch_listeners();
    emscripten_set_touchstart_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    FollowCanvas();
}

void WebPage::FollowCanvas() {
    int want = 0, wantH = 0, have = 0, haveH = 0;
    CanvasTargetSize(want, wantH);
    emscripten_get_canvas_element_size(kCanvas, &have, &haveH);
    if (want != have || wantH != haveH) pl_set_canvas_size(want, wantH);
}

void WebPage::FrameDrawn() {
    if (announced_) return;
    announced_ = true;
    pl_announce_first_frame();
}

}  // namespace pulpline::web
