// Runs the game: builds the runtime, the preferences store in the data directory and the game's
// scenes, then drives frames with a window or headless, and prints the report when asked.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/options.h"

namespace pulpline {

class AnalyticsTransport;
class Runtime;

// What a platform's entry changes around the shared run; the defaults are the desktop's.
struct RunSetup {
    // Where analytics events go; empty: JSON Lines in <data dir>/analytics.jsonl.
    std::function<std::unique_ptr<AnalyticsTransport>(const std::string& dataDir)> analytics;
    // Told of every save of the level editor (--edit), with the file and its text.
    std::function<void(const std::string& file, const std::string& text)> levelSaved;
};

// Returns the process exit code. In the browser it does not return: the page's animation frames run
// the game from then on.
int RunGame(const Options& options, std::ostream& out, const RunSetup& setup = {});

// The --report object for the live runtime: frames, seconds, scene, scene loads, the joystick (null
// when none is active) and the game's own fields.
nlohmann::json BuildReport(Runtime& runtime);

}  // namespace pulpline
