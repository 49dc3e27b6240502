// LevelProver: plays one level with the autopilot in a runtime of its own (a NestedRuntime: nothing
// it does reaches the game's scenes, random stream, preferences or analytics), a few frames at a
// time, from a fresh start as a player meeting it first would. The level counts as proven when it is
// won on that first try within the time given.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/nested_runtime.h"
#include "game/autopilot/autopilot.h"
#include "game/core/level_file.h"
#include "game/core/level_history.h"
#include "game/core/theme_file.h"

namespace pulpline {

class LevelProver {
  public:
    // `runSeed` seeds the level's random streams as a run of that seed would (LevelHistory::LevelSeed).
    LevelProver(const LevelData& level, std::shared_ptr<const std::vector<ThemeData>> themes,
                uint64_t runSeed, float maxSeconds, bool measureRope = false);
    ~LevelProver();
    LevelProver(const LevelProver&) = delete;
    LevelProver& operator=(const LevelProver&) = delete;

    // Plays up to `frames` more frames of 1/60 s; true once the first try has ended or run out of time.
    bool Advance(long long frames);
    bool done() const { return done_; }
    bool won() const { return won_; }
    long long frames() const { return frames_; }
    // The first try's record, once it began.
    const std::optional<LevelRecord>& record() const { return record_; }
    const AutopilotLevelStats& stats() const { return pilot_.stats(); }

  private:
    Autopilot pilot_;
    std::unique_ptr<NestedRuntime> runtime_;
    std::optional<LevelRecord> record_;
    long long frames_ = 0, maxFrames_ = 0;
    bool done_ = false, won_ = false;
};

}  // namespace pulpline
