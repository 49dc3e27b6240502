#include "backend/gl/window_runner.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "backend/gl/draw_list.h"
#include "backend/gl/font.h"
#include "backend/gl/gl_renderer.h"
#include "backend/gl/gl_window.h"
#include "backend/gl/image_file.h"
#include "backend/gl/quality_ladder.h"
#include "backend/gl/window_input.h"
#include "engine/render/render_settings.h"
#include "engine/scene/runtime.h"
#include "engine/ui/portrait_column.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "backend/web/web_audio_backend.h"
#include "backend/web/web_page.h"
#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#endif

namespace pulpline::gl {

namespace {

constexpr float kMaxFrameTime = 0.25f;  // seconds; a longer stall (a dragged window) counts as this
constexpr float kShotFrameTime = 1.0f / 60.0f;
constexpr int kShotDefaultFrames = 60;

WindowStats g_stats;
WindowControls g_controls;

// Keeps a window of frame times and intervals without allocating.
class FrameTimes {
  public:
    void Add(double ms, double intervalMs, WindowStats& out) {
        if (out.frames == 0) out.firstFrameMs = ms;
        ++out.frames;
        out.totalMs += ms;
        times_[next_] = ms;
        intervals_[next_] = intervalMs;
        next_ = (next_ + 1) % WindowStats::kWindow;
        count_ = std::min(count_ + 1, WindowStats::kWindow);
        double sum = 0.0, longest = 0.0, between = 0.0;
        for (int i = 0; i < count_; ++i) {
            sum += times_[i];
            longest = std::max(longest, times_[i]);
            between += intervals_[i];
        }
        out.frameMs = sum / count_;
        out.frameMsMax = longest;
        out.intervalMs = between / count_;
    }

  private:
    std::array<double, WindowStats::kWindow> times_{}, intervals_{};
    int next_ = 0, count_ = 0;
};

struct Session {
    Runtime& rt;
    const WindowOptions& options;
    GlWindow window;
    GlRenderer renderer;
    DrawListBuilder builder;
    DrawList list;
    const Font* font = nullptr;
    std::unique_ptr<WindowInput> input;
    double start = 0.0, last = 0.0;
    int frames = 0;
    int frameLimit = -1;
    bool done = false;
    FrameTimes times;
    QualityLadder ladder;
#ifdef __EMSCRIPTEN__
    web::WebPage page;
    Audio* audio = nullptr;

    web::WebAudioBackend* sound() const { return dynamic_cast<web::WebAudioBackend*>(audio->backend()); }
    // Hidden, or without graphics: the game pauses as if the player had pressed Pause.
    void SyncApplicationPause() { rt.SetApplicationPaused(page.hidden() || page.contextLost()); }
    void OnVisibility(bool hidden) {
        if (auto* s = sound()) s->SetPageHidden(hidden);
        // The first interval back spans the time away.
        if (!hidden) ladder.Restart();
        SyncApplicationPause();
    }
    // The restored context holds none of the old objects: the renderer makes them all again (shaders,
    // buffers, the font atlas; meshes upload again as they are drawn).
    void OnContextRestored() {
        renderer.ForgetLostContext();
        std::string error;
        if (!renderer.Init(font, error))
            std::fprintf(stderr, "pulpline: the renderer cannot start again: %s\n", error.c_str());
        ladder.Restart();
        SyncApplicationPause();
    }
#endif

    Session(Runtime& r, const WindowOptions& o) : rt(r), options(o) {}

    // The screen size the game reads is the framebuffer's portrait column, in pixels.
    bool SyncScreenSize() {
        int w = 0, h = 0;
        window.FramebufferSize(w, h);
        if (w <= 0 || h <= 0) return false;  // minimised
        const ScreenColumn column = PortraitColumn(w, h);
        if (column.width != rt.screenWidth() || column.height != rt.screenHeight())
            rt.SetScreenSize(column.width, column.height);
        return true;
    }

    // Framebuffer pixels per screen point: the canvas's pixels per CSS pixel (the page follows the
    // quality's ratio by resizing it, when no finger is down), a desktop's content scale.
    float PixelRatio() const {
#ifdef __EMSCRIPTEN__
        return static_cast<float>(web::CanvasPixelRatio());
#else
        int fw = 0, fh = 0, ww = 0, wh = 0;
        window.FramebufferSize(fw, fh);
        window.WindowSize(ww, wh);
        return ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
#endif
    }

    // Steps the ladder with this frame's interval and gives the renderer its quality.
    void FollowQuality(double intervalMs) {
        std::optional<int> pin = g_controls.qualityStep ? g_controls.qualityStep : options.qualityStep;
        if (!pin && (!options.screenshot.empty() || rt.Service<RenderSettings>().highQualityPinned)) pin = 0;
        ladder.Pin(pin);
        if (frames > 0)
            ladder.Observe(g_controls.simulatedIntervalMs > 0.0 ? g_controls.simulatedIntervalMs
                                                                : intervalMs);
        renderer.SetQuality(ladder.QualityFor(PixelRatio()));
    }

    void RecordQuality() {
        g_stats.qualityStep = ladder.step();
        g_stats.qualityPinned = ladder.pinned();
        g_stats.qualityMeasuredMs = ladder.measuredMs();
        g_stats.qualityChanges = ladder.changes();
        g_stats.sceneWidth = renderer.sceneWidth();
        g_stats.sceneHeight = renderer.sceneHeight();
        g_stats.shadowTaps = renderer.quality().shadowTaps;
        g_stats.samples = renderer.samples();
    }

    // One turn of the loop; false when the run is over.
    bool Step() {
        if (done) return false;
        window.PollEvents();
        if (window.shouldClose() || rt.quitRequested()) return Finish();
#ifdef __EMSCRIPTEN__
        // A page cannot close itself: Escape would only stop the game and leave it frozen.
        page.FollowCanvas(ladder.current().pixelRatio);
#else
        if (input->escapePressed()) {
            rt.Quit();
            window.RequestClose();
            return Finish();
        }
#endif
        const double now = GlWindow::Now();
        const double intervalMs = (now - last) * 1000.0;
        float dt = static_cast<float>(now - last);
        last = now;
        dt = std::clamp(dt, 0.0f, kMaxFrameTime);
        // Screenshots are made on a fixed clock, so the same run gives the same picture.
        if (!options.screenshot.empty()) dt = kShotFrameTime;
        if (!SyncScreenSize()) return true;
        FollowQuality(intervalMs);
        rt.Frame(dt);
#ifdef __EMSCRIPTEN__
        // No audio thread in a page: the stream is refilled here, after the frame's sounds started (and
        // by the backend's own timer between frames).
        if (auto* s = sound()) s->Pump();
#endif
        times.Add((GlWindow::Now() - now) * 1000.0, intervalMs, g_stats);
        RecordQuality();
        ++frames;
#ifdef __EMSCRIPTEN__
        page.FrameDrawn();
#endif
        if (frameLimit >= 0 && frames >= frameLimit) return Finish();
        if (options.seconds && now - start >= *options.seconds) return Finish();
        window.SwapBuffers();
        return true;
    }

    bool Finish() {
        if (done) return false;
        done = true;
        if (!options.screenshot.empty()) {
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            if (frames == 0 || !renderer.ReadPixels(pixels, w, h) ||
                !WritePng(options.screenshot, pixels, w, h))
                std::fprintf(stderr, "pulpline: cannot write the screenshot %s\n",
                             options.screenshot.c_str());
            else
                std::fprintf(stderr, "pulpline: wrote %s (%d x %d)\n", options.screenshot.c_str(), w, h);
        }
        return false;
    }
};

}  // namespace

int RunWindow(Runtime& rt, const WindowOptions& options) {
    g_stats = WindowStats{};
    auto owned = std::make_unique<Session>(rt, options);
    Session& s = *owned;
    WindowConfig config;
    config.width = options.width;
    config.height = options.height;
    config.vsync = options.screenshot.empty();
    std::string error;
    if (!s.window.Open(config, error)) {
        std::fprintf(stderr, "pulpline: %s; run with --headless\n", error.c_str());
        return 1;
    }
    s.font = Font::Shared();
    if (!s.font) std::fprintf(stderr, "pulpline: no DejaVu Sans font found; labels are not drawn\n");
    if (!s.renderer.Init(s.font, error)) {
        std::fprintf(stderr, "pulpline: the renderer cannot start: %s\n", error.c_str());
        return 1;
    }
    s.input = std::make_unique<WindowInput>(s.window.handle());
    rt.SetInputSource(options.script ? options.script : s.input.get());
#ifdef __EMSCRIPTEN__
    // Sound through Web Audio, haptics through the phone's vibrator.
    s.audio = &rt.Service<Audio>();
    s.audio->SetBackend(std::make_unique<web::WebAudioBackend>());
    web::PageEvents events;
    events.visibility = [&s](bool hidden) { s.OnVisibility(hidden); };
    events.contextLost = [&s] { s.SyncApplicationPause(); };
    events.contextRestored = [&s] { s.OnContextRestored(); };
    s.page.Attach(*s.input, std::move(events));
    s.page.KeepStored(rt.prefs());
#endif
    s.SyncScreenSize();
    rt.SetRenderHook([&s] {
        int w = 0, h = 0;
        s.window.FramebufferSize(w, h);
        if (w <= 0 || h <= 0) return;
#ifdef __EMSCRIPTEN__
        if (s.page.contextLost()) return;  // nothing to draw on until it is restored
#endif
        s.builder.BuildWindow(s.rt, w, h, s.font, s.list);
        s.renderer.Render(s.list);
    });
    if (options.frames)
        s.frameLimit = *options.frames;
    else if (!options.screenshot.empty() && !options.seconds)
        s.frameLimit = kShotDefaultFrames;
    s.start = s.last = GlWindow::Now();

#ifdef __EMSCRIPTEN__
    // The browser owns the loop: the session lives on for its callbacks.
    static Session* session = nullptr;
    session = owned.release();
    emscripten_set_main_loop([] { session->Step(); }, 0, 1);
    return 0;
#else
    while (s.Step()) {
    }
    rt.SetRenderHook(nullptr);
    rt.SetInputSource(nullptr);
    s.renderer.Shutdown();
    return 0;
#endif
}

const WindowStats& CurrentWindowStats() { return g_stats; }
WindowControls& CurrentWindowControls() { return g_controls; }

}  // namespace pulpline::gl
