// Level templates: one template object per level of the loaded set, built once from its file's data
// and cloned by the level progression at every load of the main scene. Each holds the LevelController
// with the level's configuration, the floor, the player's rig and the firework spots.
#pragma once

#include <memory>
#include <vector>

#include "game/core/level_file.h"

namespace pulpline {

class GameObject;

std::unique_ptr<GameObject> BuildLevelTemplate(const LevelData& level);

// The templates of a set, built on first use and kept for the run (the set never changes in a run).
class LevelTemplates {
  public:
    explicit LevelTemplates(std::shared_ptr<const std::vector<LevelData>> levels);
    const std::vector<LevelData>& levels() const { return *levels_; }
    // In the set's order (ids 0 .. count - 1).
    const std::vector<std::unique_ptr<GameObject>>& templates();

  private:
    std::shared_ptr<const std::vector<LevelData>> levels_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    bool built_ = false;
};

}  // namespace pulpline
