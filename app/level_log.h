// LevelLog: the lines a person reads while the autopilot plays: one per level as it ends (its
// number, id and name, won or lost, seconds, fruits burst), and a summary at the end of the run.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "game/core/level_file.h"
#include "game/core/level_history.h"

namespace pulpline {

class LevelLog {
  public:
    LevelLog(const std::vector<LevelData>& levels, std::ostream& out) : levels_(levels), out_(out) {}
    // Prints a line for every level that has ended since the last call.
    void Update(const LevelHistory& history);
    // One line: levels played, won (on the first try), lost, and the seconds played.
    void Summary(const LevelHistory& history, double seconds);

  private:
    const std::vector<LevelData>& levels_;
    std::ostream& out_;
    size_t printed_ = 0;
};

}  // namespace pulpline
