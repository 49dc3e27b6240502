// The browser's entry: the same game as the desktop window, with its files in the page's storage
// (IndexedDB, mounted before main by storage_pre.js), analytics on the console, and a small read-out
// the page and its test call from JavaScript:
//   pulpline_report()          the --report object, plus "browser": frame times (CPU milliseconds:
//                              mean and longest of the last 120 frames, the first one, the total over
//                              "frames" drawn), canvas size, pixel ratio
//   pulpline_set_pref(key, v)  writes a preference as the game would (a console aid; the test uses it
//                              to check that progress survives a reload)
#include <emscripten.h>
#include <emscripten/html5.h>

#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "backend/gl/window_runner.h"
#include "backend/web/console_transport.h"
#include "backend/web/web_page.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pulpline_report() {
    static std::string text;
    pulpline::Runtime* rt = pulpline::Runtime::Current();
    if (!rt) return "null";
    nlohmann::json report = pulpline::BuildReport(*rt);
    const pulpline::gl::WindowStats& stats = pulpline::gl::CurrentWindowStats();
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(pulpline::web::kCanvas, &w, &h);
    report["browser"] = {{"frameMs", stats.frameMs},
                         {"frameMsMax", stats.frameMsMax},
                         {"firstFrameMs", stats.firstFrameMs},
                         {"frames", stats.frames},
                         {"totalMs", stats.totalMs},
                         {"canvas", {w, h}},
                         {"devicePixelRatio", emscripten_get_device_pixel_ratio()}};
    text = report.dump();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int pulpline_set_pref(const char* key, int value) {
    pulpline::Runtime* rt = pulpline::Runtime::Current();
    if (!rt || !key || !*key) return 0;
    rt->prefs().SetInt(key, value);
    return rt->prefs().lastSaveOk() ? 1 : 0;
}

}  // extern "C"

int main() {
    pulpline::Options options;
    options.dataDir = pulpline::web::kStorageDir;
    pulpline::web::CanvasTargetSize(options.windowWidth, options.windowHeight);
    pulpline::RunSetup setup;
    setup.analytics = [](const std::string&) { return std::make_unique<pulpline::web::ConsoleTransport>(); };
    return pulpline::RunGame(options, std::cout, setup);
}
