#include "game/content/game_scenes.h"

#include "engine/object/game_object.h"

namespace pulpline {

void RegisterGameScenes(SceneManager& scenes, const GamePaths&) {
    scenes.Register(0, [] { GameObject::Create("Startup"); });
    scenes.Register(1, [] { GameObject::Create("Main"); });
}

void FillGameReport(nlohmann::json&) {}

}  // namespace pulpline
