/*
 * Registers the builders of both scenes and, separately, writes the state of the running game into
 * a JSON report. Registration settles the paths first, reads whichever data set the caller left
 * null, then wraps levels and themes in one shared GameContent. The builders hold shared pointers
 * to that data, so it lives on after registration returns. The report only looks up live objects
 * and services, and a missing one shows as null, false or an empty list.
 */
#include "game/content/game_scenes.h"

#include <filesystem>
#include <iostream>

#include "engine/log/log.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/main_scene.h"
#include "game/content/startup_scene.h"
#include "game/content/theme_content.h"
#include "game/core/game_manager.h"
#include "game/core/level_history.h"
#include "game/core/session_manager.h"
#include "game/core/text_resources.h"
#include "game/player/player_controller.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

namespace {

// The shipped set, for callers that did not read one at start-up. A shipped set that does not load
// is a build fault: it is logged and the scene has no level.
void LoadShipped(GamePaths& paths) {
    const std::filesystem::path assets = paths.assetsDir;
    std::vector<std::string> errors;
    // Each set is read only when its pointer is null, so a caller may give levels and leave the
    // themes to be read here, or the reverse.
    if (!paths.levels) {
        auto levels = std::make_shared<std::vector<LevelData>>();
        // A failed read drops whatever was parsed so far but still leaves a non-null, empty set,
        // which the dereferences in RegisterGameScenes rely on.
        if (!LoadLevelSet(assets / "levels", *levels, errors)) levels->clear();
        paths.levels = levels;
    }
    if (!paths.themes) {
        auto themes = std::make_shared<std::vector<ThemeData>>();
        if (!LoadThemes(assets / "themes.json", *themes, errors)) themes->clear();
        paths.themes = themes;
    }
    for (const std::string& e : errors) Log::Error(e);
}

}  // namespace

std::shared_ptr<GameContent> RegisterGameScenes(SceneManager& scenes, const GamePaths& given) {
    GamePaths paths = given;
    if (paths.assetsDir.empty()) paths.assetsDir = PULPLINE_ASSET_DIR;
    // From here on both pointers are set.
    if (!paths.levels || !paths.themes) LoadShipped(paths);
    auto content = std::make_shared<GameContent>();
    content->levels = std::make_shared<LevelTemplates>(paths.levels, paths.themes);
    content->themes = BuildThemes(*paths.themes);
    // Reload shares the LevelTemplates the main scene is built from, so a level it replaces is
    // there at the next build; with hotReload off the pointer stays null.
    if (paths.hotReload) content->reload = std::make_shared<LevelSetReload>(content->levels);
    scenes.Register(0,
                    [levels = paths.levels, themes = paths.themes] { BuildStartupScene(*levels, *themes); });
    scenes.Register(1, [content] { BuildMainScene(*content); });
    return content;
}

// Needs a current Runtime, since prefs and services are read through it unchecked.
void FillGameReport(nlohmann::json& report) {
    // The session object must outlive the start-up scene.
    report["sessionAlive"] = SessionManager::Instance() != nullptr;
    // Looked up without the singletons' lookups, which would make temporaries outside the main scene.
    const GameManager* game = FindObjectOfType<GameManager>();
    report["gameState"] = game ? nlohmann::json(std::string(ToString(game->gameState()))) : nlohmann::json();
    report["paused"] = game && game->paused();
    const MenuManager* menus = FindObjectOfType<MenuManager>();
    // Null in the report covers both cases: no MenuManager, or one that shows no panel.
    const std::optional<PanelType> panel = menus ? menus->shownPanel() : std::nullopt;
    report["panel"] = panel ? nlohmann::json(std::string(ToString(*panel))) : nlohmann::json();
    report["giftProgress"] = Runtime::Current()->prefs().GetInt(TextResources::KEY_GIFT_PROGRESS, 0);
    nlohmann::json levels = nlohmann::json::array();
    // Without a history service the list stays empty. An unset won or stuck is written as null, so
    // a lost level (won holds false) gives "lost", while one with no result yet gives null.
    if (const LevelHistory* history = Runtime::Current()->FindService<LevelHistory>())
        for (const LevelRecord& r : history->records())
            levels.push_back({{"id", r.id},
                              {"number", r.number},
                              {"result", r.won ? nlohmann::json(*r.won ? "won" : "lost") : nlohmann::json()},
                              {"squeezed", r.squeezed},
                              {"fruits", r.fruits},
                              {"seconds", r.seconds},
                              {"ropeLength", r.ropeLength},
                              {"stuck", r.stuck ? nlohmann::json(*r.stuck) : nlohmann::json()}});
    report["levels"] = levels;
    // Where the character stands, for tools that check it moved (the browser test).
    const PlayerController* player = FindObjectOfType<PlayerController>();
    if (player) {
        const Vector3 p = player->transform()->position();
        report["player"] = {{"position", {p.x, p.y, p.z}}};
    } else {
        // Written as an explicit null, so the key is there even without a character.
        report["player"] = nullptr;
    }
}

}  // namespace pulpline
