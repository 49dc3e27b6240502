#include "game/content/game_scenes.h"

#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/main_scene.h"
#include "game/content/startup_scene.h"
#include "game/core/game_manager.h"
#include "game/core/session_manager.h"
#include "game/core/text_resources.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

void RegisterGameScenes(SceneManager& scenes, const GamePaths&) {
    scenes.Register(0, BuildStartupScene);
    scenes.Register(1, BuildMainScene);
}

void FillGameReport(nlohmann::json& report) {
    // The session object must outlive the start-up scene.
    report["sessionAlive"] = SessionManager::Instance() != nullptr;
    // Looked up without the singletons' lookups, which would make temporaries outside the main scene.
    const GameManager* game = FindObjectOfType<GameManager>();
    report["gameState"] = game ? nlohmann::json(std::string(ToString(game->gameState()))) : nlohmann::json();
    const MenuManager* menus = FindObjectOfType<MenuManager>();
    const std::optional<PanelType> panel = menus ? menus->shownPanel() : std::nullopt;
    report["panel"] = panel ? nlohmann::json(std::string(ToString(*panel))) : nlohmann::json();
    report["giftProgress"] = Runtime::Current()->prefs().GetInt(TextResources::KEY_GIFT_PROGRESS, 0);
}

}  // namespace pulpline
