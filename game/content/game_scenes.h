// The game's scenes: scene 0 (start-up, with the session object) and scene 1 (the main scene).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_manager.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {

// Where the game keeps its files, and the level set and themes read from them at start-up (read
// once, validated, before any scene exists; the scenes only clone them). Empty: the
// shipped ones are read from assetsDir.
struct GamePaths {
    std::string dataDir;                                     // prefs.json, analytics.jsonl
    std::string assetsDir;                                   // levels and themes
    std::shared_ptr<const std::vector<LevelData>> levels{};  // sorted by id, ids 0 .. count - 1
    std::shared_ptr<const std::vector<ThemeData>> themes{};  // a theme of id 0 among them
    // A level file changed on disk while the game runs is read again and replaces its level (off
    // where a run must stay as it began: a recording, a replay).
    bool hotReload = false;
};

struct GameContent;

// Registers the builders of every scene of the game; returns what the main scene is built from, for
// whoever adds to it (the editor).
std::shared_ptr<GameContent> RegisterGameScenes(SceneManager& scenes, const GamePaths& paths);

// Adds the game's own fields to the runner's --report object.
void FillGameReport(nlohmann::json& report);

}  // namespace pulpline
