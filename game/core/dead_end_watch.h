// DeadEndWatch: notices when a level can no longer move on: the rope has paid out to its cap and no
// fruit has squeezed for quietSeconds. Nothing ends the level; the gameplay HUD says so and offers
// Retry, and the run's record of the level keeps the level time at which it became stuck. Walking the
// rope back off its cap, or a squeeze, clears it. On the level's root, beside its LevelController.
#pragma once

#include <optional>

#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class LevelController;
class LevelsManager;
class GameManager;

class DeadEndWatch : public Cloneable<DeadEndWatch> {
  public:
    float quietSeconds = 3.0f;   // at the cap without a squeeze this long: stuck
    float capTolerance = 0.05f;  // rope units short of the cap that still count as at it

    void Start() override;
    void Update() override;

    // One look at the level: its time in seconds, whether the rope is at its cap, and its squeeze
    // progress (any change of it is a squeeze).
    void Observe(float levelSeconds, bool atCap, float squeezeProgress);
    // The level time at which it became stuck; empty while it is not.
    std::optional<float> stuckSince() const { return stuck_; }

  private:
    void Record() const;

    Ref<LevelController> level_;
    Ref<LevelsManager> levels_;
    Ref<GameManager> game_;
    float startTime_ = 0.0f;
    std::optional<float> quietFrom_;  // level time since which the rope is at its cap with no squeeze
    float lastProgress_ = 0.0f;
    std::optional<float> stuck_;
    bool ended_ = false;
};

}  // namespace pulpline
