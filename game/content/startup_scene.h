// Scene 0, the start-up scene: the session object, which keeps itself alive and loads the main scene,
// and the title shown while it waits.
#pragma once

#include <vector>

#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {

// With the title of the saved level of `levels` over it (either may be empty).
void BuildStartupScene(const std::vector<LevelData>& levels, const std::vector<ThemeData>& themes);

}  // namespace pulpline
