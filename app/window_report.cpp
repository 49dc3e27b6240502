/*
 * Packs one gl::WindowStats into JSON, with the quality object nested in the window's object.
 */
#ifdef PULPLINE_HAS_WINDOW

#include "app/window_report.h"

#include "backend/gl/quality_ladder.h"

namespace pulpline {

nlohmann::json QualityReport(const gl::WindowStats& stats) {
    return {{"step", gl::kQualitySteps[stats.qualityStep].name},
            {"pinned", stats.qualityPinned},
            {"measuredMs", stats.qualityMeasuredMs},
            {"changes", stats.qualityChanges},
            {"scene", {stats.sceneWidth, stats.sceneHeight}},
            {"shadowTaps", stats.shadowTaps},
            {"samples", stats.samples}};
}

nlohmann::json WindowReport(const gl::WindowStats& stats) {
    // The rate comes from the interval in milliseconds: 20 ms gives 50. Without an interval yet it
    // reports 0, which avoids a division by zero.
    return {{"frames", stats.frames},
            {"framesPerSecond", stats.intervalMs > 0.0 ? 1000.0 / stats.intervalMs : 0.0},
            {"frameMs", stats.frameMs},
            {"quality", QualityReport(stats)}};
}

}  // namespace pulpline

#endif
