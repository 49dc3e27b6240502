// EndlessMode: the generated levels that follow the level set. Each is made by the level generator
// from a seed and a step and is offered only once the autopilot has won it on its first try; a level
// it cannot win is discarded and the next seed tried. The proof of the next level runs while the
// current one is played, a few frames of its own runtime in each of the game's frames, so the player
// never waits for it.
//
// Ids: step 1 is the level id just past the set (`firstId`), step n is firstId + n - 1, so the saved
// level id holds the step and each step is a level of its own to the progression and the autopilot.
// The seed of the level being played is saved beside it (TextResources::KEY_ENDLESS_SEED); a saved
// endless level was proven before it was saved. Step n + 1 tries the seeds that follow step n's
// (NextEndlessSeed), as a discarded level's step does.
//
// A service of the game's runtime: it outlives the scene reloads between levels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "game/autopilot/autopilot.h"
#include "game/core/level_file.h"
#include "game/core/level_history.h"
#include "game/core/theme_file.h"

namespace pulpline {

class GameObject;
class LevelProver;
class Prefs;

struct EndlessLevel {
    int step = 0;
    uint32_t seed = 0;
    LevelData data;
    // How its proof went (empty for a level made from a saved seed, proven in an earlier run).
    std::optional<LevelRecord> record;
    AutopilotLevelStats stats;
};

struct EndlessSettings {
    bool enabled = false;
    int firstId = 0;         // the set's level count
    uint32_t startSeed = 1;  // step 1 tries this seed first
    uint64_t runSeed = 1;    // the run's --seed: the levels' random streams are proven under it
    std::shared_ptr<const std::vector<ThemeData>> themes{};
    int sliceFrames = 6;         // proof frames per game frame
    float maxProofSeconds = 90;  // a level not won by then is discarded: too long for a player too
    int maxTries = 200;          // candidates per step before the last one is offered unproven
    bool measureRope = false;    // the proofs measure the rope's closest approach to a danger
};

// Seeds stay below 2^31: they are saved as preference integers.
inline constexpr uint32_t kEndlessSeedMask = 0x7fffffffu;

// The seed tried after `seed`: a fixed scramble of the 31-bit seeds (one to one), so that chains
// started from neighbouring seeds do not run into each other and share their levels from there on.
constexpr uint32_t NextEndlessSeed(uint32_t seed) {
    uint32_t x = (seed + 0x9e3779b9u) & kEndlessSeedMask;
    x ^= x >> 16;
    x = (x * 0x45d9f3bu) & kEndlessSeedMask;
    x ^= x >> 15;
    x = (x * 0x2c1b3c6du) & kEndlessSeedMask;
    x ^= x >> 16;
    return x;
}

class EndlessMode : public Service {
  public:
    EndlessMode();
    ~EndlessMode() override;

    void Configure(EndlessSettings settings);
    const EndlessSettings& settings() const { return settings_; }
    bool enabled() const { return settings_.enabled; }
    bool IsEndlessId(int id) const { return settings_.enabled && id >= settings_.firstId; }
    int StepOf(int id) const { return id - settings_.firstId + 1; }
    int IdOf(int step) const { return settings_.firstId + step - 1; }

    // The level now played: `id` from the saved progress (a level of the set, or an endless step) and
    // the saved seed. Sets which level the background proves next.
    void Playing(int id, uint32_t seed);
    // The endless level at `id` with `seed`, generated (not proven: saved levels were) and its
    // template built for the progression to clone; null for an id of the set or a file the loader
    // refuses.
    const EndlessLevel* Current() const { return current_ ? &*current_ : nullptr; }
    GameObject* CurrentTemplate();

    // Starts the run on endless step 1 (--endless SEED): proves it now and saves it in `prefs` as the
    // level to play.
    void StartNow(Prefs& prefs);

    // One slice of the background proof (called once a game frame).
    void Advance();
    // The level after the one now played, proven; proves what is left at once if the background has
    // not finished.
    const EndlessLevel& ProvenNext();
    bool nextReady() const { return next_.has_value(); }

    // For the tools: candidates tried and discarded so far, the proof frames played, and how often the
    // game had to wait for a proof (the background had not finished when a level was won).
    int waits() const { return waits_; }
    int tried() const { return tried_; }
    int discarded() const { return discarded_; }
    long long proofFrames() const { return proofFrames_; }

    // The level file for a step and seed as this mode makes it, parsed; false when the loader refuses
    // it (a generator fault, logged).
    bool Make(int step, uint32_t seed, LevelData& out) const;

  private:
    // Starts proving the candidate `candidate_` of step `target_`.
    void StartCandidate();
    void Step(long long frames);

    EndlessSettings settings_;
    std::optional<EndlessLevel> current_;
    std::unique_ptr<GameObject> template_;
    int templateStep_ = -1;
    uint32_t templateSeed_ = 0;

    // The proof under way: step `target_` from seed `candidate_`.
    int target_ = 0;
    uint32_t targetFrom_ = 0;
    uint32_t candidate_ = 0;
    int triesThisStep_ = 0;
    std::optional<EndlessLevel> trying_;
    std::unique_ptr<LevelProver> prover_;
    std::optional<EndlessLevel> next_;
    int tried_ = 0, discarded_ = 0, waits_ = 0;
    long long proofFrames_ = 0;
};

}  // namespace pulpline
