// QualityLadder: how much a frame may cost to draw, picked from the frame times the window measures.
// Its steps run from "high" (up to three pixels per screen point, 16 shadow taps on a 2048 shadow map,
// multisampling) down to "lowest" (one pixel per point, one tap on a 1024 map, no multisampling): on a
// phone the cost is in the pixels, and a software or old GPU cannot fill 1170 x 2532 of them sixty
// times a second.
//
// Frame intervals (wall clock, one per drawn frame) are judged in periods of at least half a second
// and four frames, by their mean without the slowest fifth, so a single long frame (a level loading,
// a collection) moves nothing. A period slower than 54 frames a second steps down. Going back up is a
// trial, since an interval held to the display's rate cannot show the headroom left: after a while at
// the full rate one step up is tried, and if it drops frames within its trial the ladder steps back
// and waits twice as long before the next try, so it never swings to and fro.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "backend/gl/gl_renderer.h"

namespace pulpline::gl {

struct QualityStep {
    const char* name;
    float pixelRatio;  // the most pixels per screen point (the screen's own ratio when lower)
    int shadowTaps;
    int shadowMapSize;
    bool multisample;
};

inline constexpr std::array<QualityStep, 4> kQualitySteps{{
    {"high", 3.0f, 16, 2048, true},
    {"medium", 2.0f, 4, 2048, true},
    {"low", 1.5f, 4, 1024, false},
    {"lowest", 1.0f, 1, 1024, false},
}};

// The step of that name; nullopt for any other name.
inline std::optional<int> QualityStepNamed(std::string_view name) {
    for (size_t i = 0; i < kQualitySteps.size(); ++i)
        if (name == kQualitySteps[i].name) return static_cast<int>(i);
    return std::nullopt;
}

class QualityLadder {
  public:
    struct Tuning {
        double slowMs = 1000.0 / 54.0;  // a period slower than this steps down
        double steadyMs = 17.5;         // a period this quick counts towards a step up
        double periodMs = 500.0;        // a period lasts this long, and at least periodFrames frames
        int periodFrames = 4;
        double firstUpWaitMs = 8000.0;  // steady time before the first step up; doubles with every failed one
        double trialMs = 3000.0;        // a step up is not followed by another this soon
        double failedUpMs = 12000.0;    // a step down this soon after a step up counts it as failed
        int settleFrames = 2;           // frames not judged after a change (targets are remade)
    };

    QualityLadder() : QualityLadder(Tuning{}) {}
    explicit QualityLadder(const Tuning& tuning);

    // One drawn frame, `intervalMs` after the one before. True when the step changed.
    bool Observe(double intervalMs);
    // Forgets the period under way (after a hidden page, whose next interval spans the time away).
    void Restart();
    // Held at `step` whatever the frames say (nullopt: free again, from the step it is on). The window
    // says so every frame; only a change does anything.
    void Pin(std::optional<int> step);

    int step() const { return step_; }
    bool pinned() const { return pinned_; }
    const QualityStep& current() const { return kQualitySteps[step_]; }
    // What the renderer draws at this step, on a screen of `pixelRatio` framebuffer pixels per point.
    RenderQuality QualityFor(float pixelRatio) const;
    // The last judged period's frame time (ms), and how often the step has changed.
    double measuredMs() const { return measuredMs_; }
    int changes() const { return changes_; }
    double upWaitMs() const { return upWaitMs_; }

  private:
    static constexpr int kMaxPeriodFrames = 256;
    static constexpr int kLast = static_cast<int>(kQualitySteps.size()) - 1;

    bool Judge();
    void MoveTo(int step);

    Tuning tuning_;
    std::array<double, kMaxPeriodFrames> period_{};
    int frames_ = 0;
    double periodSum_ = 0.0;
    int settle_ = 0;
    int step_ = 0;
    bool pinned_ = false;
    double measuredMs_ = 0.0;
    double steadyMs_ = 0.0;   // steady time on this step so far
    double sinceUpMs_ = 0.0;  // since the last step up: within trialMs it is on trial
    double upWaitMs_ = 0.0;
    int changes_ = 0;
};

}  // namespace pulpline::gl
