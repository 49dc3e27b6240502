// LevelFileWriter: turns a level record back into its file's text in the one layout the shipped files
// use, so a level saved unchanged is the same bytes and an edit diffs as the lines it touched. Fields
// keep the order of docs/levels.md; optional fields at their default are left out; numbers are the
// shortest decimals that read back as the same float.
#pragma once

#include <filesystem>
#include <string>

#include "game/core/level_file.h"

namespace pulpline {

// The level's file text, ending in a newline.
std::string WriteLevel(const LevelData& level);

// The shortest plain decimal that reads back as `value` ("15.16", "-4", "0.6").
std::string LevelNumber(float value);

// Writes the level to `file` atomically, but only when its text passes the loader: a level the game
// would refuse is never saved. On failure `file` is untouched and `problems` says why (the loader's
// lines, or the write's failure).
bool SaveLevelFile(const std::filesystem::path& file, const LevelData& level,
                   std::vector<std::string>& problems);

}  // namespace pulpline
