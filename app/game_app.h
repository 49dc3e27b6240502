// Runs the game: builds the runtime, the preferences store in the data directory and the game's
// scenes, then drives frames with a window or headless, and prints the report when asked.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace pulpline {

// Returns the process exit code.
int RunGame(const Options& options, std::ostream& out);

}  // namespace pulpline
