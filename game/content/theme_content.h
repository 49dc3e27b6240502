// Themes as the main scene holds them: the floor and rope materials made from a theme file's colours.
#pragma once

#include <vector>

#include "game/core/theme_file.h"
#include "game/core/theme_manager.h"

namespace pulpline {

std::vector<Theme> BuildThemes(const std::vector<ThemeData>& themes);

}  // namespace pulpline
