// The title over the start-up scene: the game's name and the level about to load, on the colours of
// that level's theme, shown while the main scene waits to load. It goes when the start-up scene does.
#pragma once

#include <vector>

#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {

// Reads the saved level from the preferences store; `levels` and `themes` may be empty.
void BuildTitle(const std::vector<LevelData>& levels, const std::vector<ThemeData>& themes);

}  // namespace pulpline
