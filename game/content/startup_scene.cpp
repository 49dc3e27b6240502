#include "game/content/startup_scene.h"

#include "engine/object/game_object.h"
#include "game/core/session_manager.h"

namespace pulpline {

void BuildStartupScene() {
    GameObject* session = GameObject::Create("SessionManager");
    auto* manager = session->AddComponent<SessionManager>();
    // The shipped build reports level progression.
    manager->shouldUseSDK = true;
}

}  // namespace pulpline
