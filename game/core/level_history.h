// LevelHistory: what became of every level played in this run, in order, for the runner's report and
// for tools. It lives on the runtime, so it outlives the scene reloads between levels; the level
// progression opens an entry when it spawns a level and keeps it current until the level ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/runtime.h"

namespace pulpline {

struct LevelRecord {
    int id = 0;
    int number = 0;
    std::optional<bool> won;  // empty while unfinished
    int squeezed = 0;
    int fruits = 0;
    float seconds = 0.0f;     // game time from the level's load to its end (or to now)
    float ropeLength = 0.0f;  // the longest rest length the rope reached
    // Level time (seconds) at which the level ran into a dead end (the rope at its cap, nothing
    // squeezing); empty while it is not stuck.
    std::optional<float> stuck;
};

class LevelHistory : public Service {
  public:
    // A new entry, made current.
    LevelRecord& Begin(int id, int number, int fruits);
    // The entry of the level being played; null between levels.
    LevelRecord* current() { return open_ ? &records_.back() : nullptr; }
    // Ends the current entry; later calls of the same level change nothing.
    void End(bool won);
    // The level's scene is gone: its entry stays as it is.
    void Close() { open_ = false; }

    const std::vector<LevelRecord>& records() const { return records_; }
    // How many times the level `id` had been begun in this run before its current (or latest) entry:
    // 0 on its first attempt.
    int Attempt(int id) const;
    // How many entries of the level `id` have been begun in this run: the attempt a new entry would be.
    int Begun(int id) const;
    // The seed of the level `id`'s random streams on its attempt `attempt` of a run seeded `runSeed`:
    // the same level, seed and attempt draw the same numbers whatever was played before.
    static uint64_t LevelSeed(uint64_t runSeed, int id, int attempt);

  private:
    std::vector<LevelRecord> records_;
    bool open_ = false;
};

}  // namespace pulpline
