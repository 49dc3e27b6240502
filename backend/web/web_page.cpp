#include "backend/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backend/gl/touch_pointer.h"
#include "backend/gl/window_input.h"
#include "engine/prefs/prefs.h"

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

// Stores the data folder, merged with what other tabs stored (storage_pre.js).
EM_JS(void, pl_persist_files, (), {
    if (Module['pulplinePersist']) Module['pulplinePersist']();
});

// A file handed to the person as a download: a link to its text, clicked once.
EM_JS(void, pl_offer_download, (const char* name, const char* text), {
    var blob = new Blob([UTF8ToString(text)], {type: 'application/json'});
  var a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = UTF8ToString(name);
  document.body.appendChild(a);
  a.click();
  setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 0);
  Module['pulplineDownloads'] = (Module['pulplineDownloads'] || 0) + 1;
});

// A restored context has no extensions switched on; the page switched them all on at the start
// (Emscripten's own way), so the renderer finds the same context again.
EM_JS(void, pl_enable_extensions, (), {
    var gl = Module['canvas'] && Module['canvas'].getContext('webgl2');
    if (!gl) return;
    (gl.getSupportedExtensions() || []).forEach(function(name) {
        if (name.indexOf('lose_context') < 0 && name.indexOf('debug') < 0) gl.getExtension(name);
    });
});

EM_JS(void, pl_tell_page_graphics, (int lost), {
    if (Module['onGraphics']) Module['onGraphics'](!!lost);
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
            case EMSCRIPTEN_EVENT_TOUCHEND:
                touch->End(t.identifier, x, y);
                break;
            default:  // cancelled: let go, click nothing
                touch->Cancel(t.identifier);
                break;
        }
    }
    // No scrolling, zooming or emulated mouse events; a touchcancel cannot be cancelled, and asking
    // would only earn a console notice.
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

// The Prefs the page stores (one game per page).
Prefs* g_storedPrefs = nullptr;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebPage*>(user)->SetHidden(e->hidden);
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void* user) {
    static_cast<WebPage*>(user)->SetContextLost(true);
    return EM_TRUE;  // the browser may give the context back only when its loss is cancelled
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
    static_cast<WebPage*>(user)->SetContextLost(false);
    return EM_FALSE;
}

}  // namespace

void CanvasTargetSize(int& width, int& height, double maxRatio) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), maxRatio);
    width = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    height = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
}

double CanvasPixelRatio() {
    double cssW = 0, cssH = 0;
    int w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    return cssW > 0 ? w / cssW : 1.0;
}

std::string PageQuery() {
    // Read once: the address does not change while the game runs.
    static const std::string query = emscripten_run_script_string("location.search");
    return query;
}

void StoreFiles() { pl_persist_files(); }

void OfferDownload(const std::string& name, const std::string& text) {
    pl_offer_download(name.c_str(), text.c_str());
}

WebPage::WebPage() = default;

WebPage::~WebPage() {
    if (!touch_) return;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    if (g_storedPrefs) g_storedPrefs->SetSavedHook(nullptr);
    g_storedPrefs = nullptr;
}

void WebPage::Attach(gl::WindowInput& input, PageEvents events) {
    events_ = std::move(events);
    input_ = &input;
    touch_ = std::make_unique<gl::TouchPointer>(input);
    pl_drop_glfw_touch_listeners();
    emscripten_set_touchstart_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, touch_.get(), EM_TRUE, OnTouch);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, OnContextRestored);
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden) SetHidden(true);
    FollowCanvas();
}

void WebPage::KeepStored(Prefs& prefs) {
    g_storedPrefs = &prefs;
    prefs.KeepChangesUntilStored(true);
    // Saved progress must reach IndexedDB, or a reload would lose it.
    prefs.SetSavedHook([](bool ok) {
        if (ok) pl_persist_files();
    });
}

bool WebPage::pointerDown() const { return (touch_ && touch_->down()) || (input_ && input_->primaryBusy()); }

void WebPage::FollowCanvas(double maxRatio) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const bool pageChanged = cssW != cssWidth_ || cssH != cssHeight_ || ratio != devicePixelRatio_;
    int want = 0, wantH = 0, have = 0, haveH = 0;
    CanvasTargetSize(want, wantH, maxRatio);
    emscripten_get_canvas_element_size(kCanvas, &have, &haveH);
    // A change of quality alone waits for the pointer to lift: the renderer draws the step's pixels
    // inside the canvas meanwhile, and the thumb keeps the joystick.
    if ((want != have || wantH != haveH) && !pageChanged && pointerDown()) return;
    cssWidth_ = cssW;
    cssHeight_ = cssH;
    devicePixelRatio_ = ratio;
    if (want == have && wantH == haveH) return;
    if (pageChanged && touch_) touch_->CancelAny();
    pl_set_canvas_size(want, wantH);
}

void WebPage::FrameDrawn() {
    if (announced_) return;
    announced_ = true;
    pl_announce_first_frame();
}

void WebPage::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // A finger down as the page goes is never lifted here.
    if (hidden && touch_) touch_->CancelAny();
    if (events_.visibility) events_.visibility(hidden);
}

void WebPage::SetContextLost(bool lost) {
    if (lost == contextLost_) return;
    contextLost_ = lost;
    if (!lost) pl_enable_extensions();
    if (lost && events_.contextLost) events_.contextLost();
    if (!lost && events_.contextRestored) events_.contextRestored();
    pl_tell_page_graphics(lost ? 1 : 0);
}

}  // namespace pulpline::web

// Called by storage_pre.js, inside the storage lock, once this tab's copy of prefs.json holds what
// is stored: writes it again with the changes not yet stored on top. Returns the mark of the changes
// it holds, or -1 when the file could not be written.
extern "C" EMSCRIPTEN_KEEPALIVE double pulpline_storage_rebase() {
    using pulpline::web::g_storedPrefs;
    if (!g_storedPrefs) return 0;
    const uint64_t mark = g_storedPrefs->changeCount();
    return g_storedPrefs->Resave() ? static_cast<double>(mark) : -1.0;
}

// The folder was stored: the changes up to `mark` are in IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void pulpline_storage_stored(double mark) {
    using pulpline::web::g_storedPrefs;
    if (g_storedPrefs) g_storedPrefs->MarkStored(static_cast<uint64_t>(mark));
}
