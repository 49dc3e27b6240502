/*
 * Fills the scene with the session object and then the title, which looks up the saved progress by
 * itself.
 */
#include "game/content/startup_scene.h"

#include "engine/object/game_object.h"
#include "game/content/title_builder.h"
#include "game/core/session_manager.h"

namespace pulpline {

void BuildStartupScene(const std::vector<LevelData>& levels, const std::vector<ThemeData>& themes) {
    GameObject* session = GameObject::Create("SessionManager");
    auto* manager = session->AddComponent<SessionManager>();
    // The shipped build reports level progression.
    manager->shouldUseSDK = true;
    // Empty lists still give a title, on the plain floor colour.
    BuildTitle(levels, themes);
}

}  // namespace pulpline
