// pulpline --check-levels [DIR]: validates a level set, then lets the autopilot play each level once,
// headless, from a fresh state (nothing read or written on disk but the set), and prints one table
// row per level: whether it was won on the first try, the seconds it took, the length walked, the
// rope used against the level's cap, the closest the rope came to a danger zone, the re-plans and a
// difficulty worked out from those (docs/levels.md gives the formula).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/options.h"

namespace pulpline {

struct LevelCheckRow {
    int id = 0;
    std::string name;
    bool won = false;      // on the first try
    bool ended = false;    // lost, when not won; otherwise the time ran out
    float seconds = 0.0f;  // from the level's load to its end (the countdown included)
    float path = 0.0f;     // world units walked
    float ropeUsed = 0.0f, maxRope = 0.0f;
    float clearance = -1.0f;  // world units; < 0 when the level has no obstacle
    int plans = 0;
    int fruits = 0;
    float plannedRope = 0.0f;  // the first plan's taut rope where its winding begins
    float difficulty = 0.0f;
};

// What the autopilot met on a level, as one number: time, walking per fruit, how close the rope came
// to a danger, how little rope was to spare and how often the plan had to change.
float LevelDifficulty(const LevelCheckRow& row);

// Plays every level of the set; returns the rows in id order, or false with `problems` when the
// set does not load.
bool CheckLevelSet(const std::string& dir, uint64_t seed, std::vector<LevelCheckRow>& rows,
                   std::vector<std::string>& problems);
// Generated levels, as endless mode offers them from `seed` on (the run seeded alike): `count` rows,
// each from the proof that let it be offered, and the candidates tried and discarded on the way.
struct EndlessTally {
    int tried = 0, discarded = 0;
};
bool CheckEndless(int count, uint64_t seed, std::vector<LevelCheckRow>& rows, EndlessTally& tally,
                  std::vector<std::string>& problems);
// The whole command: the table on `out`, the verdict on `err`; 0 when every level was won on its
// first try, 1 naming those that were not, 2 when the set is refused.
int RunLevelCheck(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace pulpline
