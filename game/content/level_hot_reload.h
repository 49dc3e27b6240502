// Hot reload of level files: while the game runs, a level file changed on disk replaces its level,
// and the main scene is built again at once when it shows that level. A rewrite the loader refuses
// (or one that changes the level's id) is reported with the loader's lines and the last good level
// stays. The files are looked at every quarter of a second, not every frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "game/core/file_watch.h"

namespace pulpline {

class LevelTemplates;

// What outlives the scenes: the watched files and the set they replace levels of.
class LevelSetReload {
  public:
    // Watches the file of every level of the set that was read from one.
    explicit LevelSetReload(std::shared_ptr<LevelTemplates> templates);

    // Looks at the files; returns the ids of the levels replaced by this look.
    const std::vector<int>& Check();
    // The loader's lines for the last rewrite refused (empty once a later one passes).
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    void Reload(size_t file);

    std::shared_ptr<LevelTemplates> templates_;
    std::vector<int> ids_;  // the level id of each watched file (filled before the watch is made)
    FileWatch watch_;
    std::vector<int> replaced_;  // room for every file
    std::vector<std::string> problems_;
};

class LevelHotReload : public Cloneable<LevelHotReload> {
  public:
    static constexpr float kLookInterval = 0.25f;  // seconds of unscaled time between looks

    std::shared_ptr<LevelSetReload> reload;

    void Update() override;

  private:
    float sinceLook_ = 0.0f;
};

}  // namespace pulpline
