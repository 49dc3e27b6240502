// The window's part of the --report object: how fast it drew and at what quality (the browser's
// read-out carries the same quality object). Window builds only.
#pragma once

#include <nlohmann/json.hpp>

#include "backend/gl/window_runner.h"

namespace pulpline {

// {"step", "pinned", "measuredMs", "changes", "scene": [w, h], "shadowTaps", "samples"}
nlohmann::json QualityReport(const gl::WindowStats& stats);
// {"frames", "framesPerSecond" (over the last frames), "frameMs" (their CPU time), "quality"}
nlohmann::json WindowReport(const gl::WindowStats& stats);

}  // namespace pulpline
