// Level templates: one template object per level of the loaded set, built once from its file's data
// and cloned by the level progression at every load of the main scene. Each holds the LevelController
// with the level's configuration, the floor, the player's rig, the firework spots, the level's tutorial
// guides and the decorations its theme names.
#pragma once

#include <memory>
#include <vector>

#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {

class GameObject;

// `theme`: the level's theme as the run finds it (an unknown id falls back to theme 0); null: no
// decorations.
std::unique_ptr<GameObject> BuildLevelTemplate(const LevelData& level, const ThemeData* theme = nullptr);

// The templates of a set, built on first use and kept for the run; a level whose file changed on disk
// may replace its own (same id) while the game runs.
class LevelTemplates {
  public:
    explicit LevelTemplates(std::shared_ptr<const std::vector<LevelData>> levels,
                            std::shared_ptr<const std::vector<ThemeData>> themes = nullptr);
    const std::vector<LevelData>& levels() const { return *levels_; }
    // In the set's order (ids 0 .. count - 1).
    const std::vector<std::unique_ptr<GameObject>>& templates();
    // Puts `level` in place of the level of the same id and rebuilds its template; false (nothing
    // changed) when the set holds no such id. A scene built before keeps the old one until reloaded.
    bool Replace(const LevelData& level);

  private:
    std::shared_ptr<const std::vector<LevelData>> levels_;
    std::shared_ptr<const std::vector<ThemeData>> themes_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    bool built_ = false;
};

}  // namespace pulpline
