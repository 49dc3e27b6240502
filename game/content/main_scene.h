// Scene 1, the main scene: built as a list of per-subsystem builders, each adding its own objects
// (camera rig and light, shared utilities, sounds and juice, menus, pools, themes and the level progression).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "game/content/level_hot_reload.h"
#include "game/content/level_templates.h"
#include "game/core/theme_manager.h"

namespace pulpline {

// What the main scene is built from for a whole run: the level set's templates and the themes, and
// the watch on the set's files when they are hot reloaded.
struct GameContent {
    std::shared_ptr<LevelTemplates> levels;
    std::vector<Theme> themes;
    std::shared_ptr<LevelSetReload> reload;  // null: level files are not watched
    int playLevelId = -1;                    // >= 0: this level is played, whatever progress says
    std::function<void()> extras;            // adds to the main scene once it is built (the editor's)
};

void BuildMainScene(GameContent& content);

// The camera rig (the camera controller, its camera tagged "MainCamera") and the directional key light.
void BuildCameraAndLight();
// The game's sounds and juice (GameSounds, GameJuice), which the level's components report to.
void BuildGameFeel();
// Scene-bound helper singletons: CoroutineUtils.
void BuildUtilities();
// A plain pastel floor (levels bring their own; kept for scenes without a level).
void BuildFloor();
// The themes and the level progression with the set's templates.
void BuildLevels(GameContent& content);

}  // namespace pulpline
