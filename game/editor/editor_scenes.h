// The editor's scenes beside the game's: the editor scene (kEditorScene), and what the main scene
// gains when a level is played from the editor: an Edit button (and the Tab key) back to editing and,
// when the autopilot plays, its route and the rope's closest approach to each hazard on the floor.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/scene_manager.h"

namespace pulpline {

class Autopilot;
struct EditorSession;
struct GameContent;

inline constexpr int kEditorScene = 2;

struct EditorHooks {
    // Hands the thumb to the autopilot (true) or back to the player (false).
    std::function<void(bool autopilot)> setAutopilot;
    const Autopilot* autopilot = nullptr;  // read for its route while it plays
};

// `content`: the game's main scene content over a set holding the edited level.
void RegisterEditorScenes(SceneManager& scenes, const std::shared_ptr<GameContent>& content,
                          const std::shared_ptr<EditorSession>& session, EditorHooks hooks);

}  // namespace pulpline
