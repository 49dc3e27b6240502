// The game's scenes: scene 0 (start-up, with the session object) and scene 1 (the main scene).
#pragma once

#include <nlohmann/json.hpp>

#include "engine/scene/scene_manager.h"

namespace pulpline {

// Where the game keeps its files.
struct GamePaths {
    std::string dataDir;    // prefs.json, analytics.jsonl
    std::string assetsDir;  // levels and themes
};

// Registers the builders of every scene of the game.
void RegisterGameScenes(SceneManager& scenes, const GamePaths& paths);

// Adds the game's own fields to the runner's --report object.
void FillGameReport(nlohmann::json& report);

}  // namespace pulpline
