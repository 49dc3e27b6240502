#include "game/content/game_scenes.h"

#include "game/content/main_scene.h"
#include "game/content/startup_scene.h"
#include "game/core/session_manager.h"

namespace pulpline {

void RegisterGameScenes(SceneManager& scenes, const GamePaths&) {
    scenes.Register(0, BuildStartupScene);
    scenes.Register(1, BuildMainScene);
}

void FillGameReport(nlohmann::json& report) {
    // The session object must outlive the start-up scene.
    report["sessionAlive"] = SessionManager::Instance() != nullptr;
}

}  // namespace pulpline
