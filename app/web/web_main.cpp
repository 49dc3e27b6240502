// The browser's entry: the same game as the desktop window, with its files in the page's storage
// (IndexedDB, mounted before main by storage_pre.js), analytics on the console, and a small read-out
// the page and its test call from JavaScript:
//   pulpline_report()          the --report object, plus "browser": frame times (CPU milliseconds:
//                              mean and longest of the last 120 frames, the first one, the total over
//                              "frames" drawn), canvas size, pixel ratio; "interface": the screen
//                              rectangles (pixels, origin bottom-left) of every shown button, card
//                              and the level label, to check that a page's shape keeps them apart;
//                              "browser.quality": the quality ladder's step and what it draws
//   pulpline_set_quality(name)  holds the ladder at a step ("high", "medium", "low", "lowest") over the
//                              player's choice, or lets it go ("" or "auto"); 0 for another name
//   pulpline_simulate_frame_ms(ms)  the ladder judges frames as if each took `ms` (0: the real ones),
//                              as a slower GPU would show them
//   pulpline_set_pref(key, v)  writes a preference as the game would (a console aid; the test uses it
//                              to check that progress survives a reload)
//   pulpline_audio_state()     sound and haptics: the AudioContext's state and play time, whether the
//                              stream runs, what it has carried (seconds, loudest sample), the sounds
//                              started and those started while it ran (by name), the haptic pulses and
//                              the vibrate calls
#include <emscripten.h>
#include <emscripten/html5.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "app/window_report.h"
#include "backend/gl/quality_ladder.h"
#include "backend/gl/window_runner.h"
#include "backend/web/console_transport.h"
#include "backend/web/web_audio_backend.h"
#include "backend/web/web_page.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_format.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "engine/ui/ui_layout.h"
#include "game/core/level_file.h"

namespace {

nlohmann::json Box(const pulpline::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// What the interface shows now: its buttons by name, the cards behind panels and the level label.
nlohmann::json InterfaceRects() {
    std::vector<pulpline::UiNode> nodes;
    pulpline::UiLayout::CollectAll(nodes);
    nlohmann::json buttons = nlohmann::json::array();
    nlohmann::json cards = nlohmann::json::array();
    nlohmann::json level;
    for (const pulpline::UiNode& n : nodes) {
        const std::string& name = n.object->name();
        if (n.button) buttons.push_back({{"name", name}, {"rect", Box(n.quad.bounds)}});
        if (name == "Card" && n.image) cards.push_back(Box(n.quad.bounds));
        if (name == "LevelLabel" && n.text) level = Box(n.quad.bounds);
    }
    return {{"buttons", buttons}, {"cards", cards}, {"levelLabel", level}};
}

}  // namespace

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
                         {"screen", {rt->screenWidth(), rt->screenHeight()}},
                         {"devicePixelRatio", emscripten_get_device_pixel_ratio()},
                         {"intervalMs", stats.intervalMs},
                         {"quality", pulpline::QualityReport(stats)}};
    report["interface"] = InterfaceRects();
    text = report.dump();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int pulpline_set_pref(const char* key, int value) {
    pulpline::Runtime* rt = pulpline::Runtime::Current();
    if (!rt || !key || !*key) return 0;
    rt->prefs().SetInt(key, value);
    return rt->prefs().lastSaveOk() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int pulpline_set_quality(const char* name) {
    pulpline::gl::WindowControls& controls = pulpline::gl::CurrentWindowControls();
    const std::string wanted = name ? name : "";
    if (wanted.empty() || wanted == "auto") {
        controls.qualityStep.reset();
        return 1;
    }
    const std::optional<int> step = pulpline::gl::QualityStepNamed(wanted);
    if (!step) return 0;
    controls.qualityStep = step;
    return 1;
}

EMSCRIPTEN_KEEPALIVE void pulpline_simulate_frame_ms(double ms) {
    pulpline::gl::CurrentWindowControls().simulatedIntervalMs = ms > 0.0 ? ms : 0.0;
}

EMSCRIPTEN_KEEPALIVE const char* pulpline_audio_state() {
    static std::string text;
    pulpline::Runtime* rt = pulpline::Runtime::Current();
    pulpline::Audio* audio = rt ? rt->FindService<pulpline::Audio>() : nullptr;
    const auto* web = audio ? dynamic_cast<const pulpline::web::WebAudioBackend*>(audio->backend()) : nullptr;
    if (!web) return "null";
    nlohmann::json played = nlohmann::json::object(), heard = nlohmann::json::object();
    for (int i = 0; i < pulpline::kSoundCount; ++i) {
        const auto id = static_cast<pulpline::SoundId>(i);
        if (web->played(id)) played[pulpline::SoundName(id)] = web->played(id);
        if (web->heard(id)) heard[pulpline::SoundName(id)] = web->heard(id);
    }
    const nlohmann::json state = {
        {"context", web->contextState()},
        {"contextSeconds", web->contextSeconds()},
        {"streaming", web->streaming()},
        {"seconds", static_cast<double>(web->device().samplesQueued()) / pulpline::kAudioSampleRate},
        {"peak", web->device().peakQueued()},
        {"played", played},
        {"heard", heard},
        {"pulses",
         {{"light", web->pulses(pulpline::HapticPulse::Light)},
          {"strong", web->pulses(pulpline::HapticPulse::Strong)}}},
        {"vibrations", web->vibrations()},
        {"soundEnabled", audio->soundEnabled()},
        {"hapticsEnabled", audio->hapticsEnabled()}};
    text = state.dump();
    return text.c_str();
}

}  // extern "C"

namespace {

// "?edit=N" (N a level id of the shipped set) opens the level editor on the page's own copy of that
// level, kept in the page's storage; the first time, the copy is the shipped file. Anything else
// plays the game. Empty when the query asks for no editing.
std::string EditFileFor(const std::string& query) {
    const std::string key = "edit=";
    const size_t at = query.find(key);
    if (at == std::string::npos || (at > 0 && query[at - 1] != '?' && query[at - 1] != '&')) return "";
    const size_t from = at + key.size(), to = query.find('&', from);
    const std::string digits = query.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        return "";
    const int id = std::stoi(digits);
    std::vector<pulpline::LevelData> levels;
    std::vector<std::string> problems;
    if (!pulpline::LoadLevelSet(std::filesystem::path(PULPLINE_ASSET_DIR) / "levels", levels, problems))
        return "";
    for (const pulpline::LevelData& level : levels) {
        if (level.id != id) continue;
        const std::filesystem::path folder = std::filesystem::path(pulpline::web::kStorageDir) / "edit";
        const std::filesystem::path copy = folder / level.source.filename();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::exists(copy, ec)) std::filesystem::copy_file(level.source, copy, ec);
        return ec ? "" : copy.string();
    }
    return "";
}

}  // namespace

int main() {
    pulpline::Options options;
    options.dataDir = pulpline::web::kStorageDir;
    pulpline::web::CanvasTargetSize(options.windowWidth, options.windowHeight);
    pulpline::RunSetup setup;
    setup.analytics = [](const std::string&) { return std::make_unique<pulpline::web::ConsoleTransport>(); };
    options.editFile = EditFileFor(pulpline::web::PageQuery());
    // A save keeps its copy in the page's storage and is offered as a download.
    setup.levelSaved = [](const std::string& file, const std::string& text) {
        pulpline::web::StoreFiles();
        pulpline::web::OfferDownload(std::filesystem::path(file).filename().string(), text);
    };
    return pulpline::RunGame(options, std::cout, setup);
}
