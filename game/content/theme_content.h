// Themes as the main scene holds them: the floor and rope materials made from a theme file's colours.
#pragma once

#include <vector>

#include "game/core/theme_file.h"
#include "game/core/theme_manager.h"

namespace pulpline {

std::vector<Theme> BuildThemes(const std::vector<ThemeData>& themes);

// The rope's surface, whatever its colour: a round tube with a broad highlight along it and edges that
// darken instead of catching the rim light, so it reads as a cord at phone size.
void StyleRopeMaterial(Material& rope);

}  // namespace pulpline
