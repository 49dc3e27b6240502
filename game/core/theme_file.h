// The themes file (assets/themes.json): the floor's two tile colours, the rope's default and tension
// colours and a few optional looks per theme, read and validated as level files are (docs/levels.md).
// Plain records only, like the level loader.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace pulpline {

inline constexpr int kThemeFormatVersion = 1;

// Decorations round the play area of a theme's levels; each is left out unless the theme names it.
struct ThemeDecorations {
    std::optional<std::array<Color, 2>> strip;  // a band beyond the far edge, its two colours scrolling
    bool tree = false;                          // a tree with blinking lights beside the play area
    std::optional<Color> mat;                   // a round mat under the start that grows while stood on
};

struct ThemeData {
    int id = 0;
    std::string name;
    std::array<Color, 2> floor{};     // the two tile colours
    Color rope;                       // the rope's default colour
    std::optional<Color> tension;     // the rope's colour at the squeeze; the player rig's own when absent
    std::optional<Color> background;  // the camera's clear colour; the scene's own when absent
    std::optional<Color> light;       // the main light's colour; white when absent
    ThemeDecorations decorations;
};

// Parses and validates the themes file's text: at least one theme, ids unique, a theme of id 0.
// Returns true when there is no problem; otherwise appends every problem found.
bool ParseThemes(std::string_view text, const std::string& fileLabel, std::vector<ThemeData>& out,
                 std::vector<std::string>& errors);
// Reads and parses the file (a regular file of at most 1 MiB); problems are listed under its path.
bool LoadThemes(const std::filesystem::path& file, std::vector<ThemeData>& out,
                std::vector<std::string>& errors);

// The theme with `id`; theme 0 when no theme has it; null when there is neither.
const ThemeData* FindTheme(const std::vector<ThemeData>& themes, int id);

}  // namespace pulpline
