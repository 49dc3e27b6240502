// DeadEndWatch: notices when a level can no longer move on: the rope has paid out to its cap, and for
// quietSeconds no fruit has squeezed, the rope has not been pulled any tighter (winding the last
// fruit at the cap tightens it before anything squeezes) and the character has not walked on.
// Nothing ends the level; the gameplay HUD says so and offers Retry, and the run's record of the
// level keeps the level time at which it became stuck. Walking the rope back off its cap, or any
// headway, clears it. On the level's root, beside its LevelController.
#pragma once

#include <optional>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class LevelController;
class LevelsManager;
class GameManager;

class DeadEndWatch : public Cloneable<DeadEndWatch> {
  public:
    float quietSeconds = 3.0f;   // at the cap without headway this long: stuck
    float capTolerance = 0.05f;  // rope units short of the cap that still count as at it
    float tightenStep = 0.005f;  // a strain this much below its mark at the cap: pulled tighter
    float walkStep = 0.5f;       // world units walked at the cap that count as headway

    void Start() override;
    void Update() override;

    // One look at the level: its time in seconds, whether the rope is at its cap, and a measure of its
    // headway (squeezes and tightenings; any change of it is headway).
    void Observe(float levelSeconds, bool atCap, float headway);
    // The level time at which it became stuck; empty while it is not.
    std::optional<float> stuckSince() const { return stuck_; }

  private:
    void Record() const;

    Ref<LevelController> level_;
    Ref<LevelsManager> levels_;
    Ref<GameManager> game_;
    double startTime_ = 0.0;          // level time counts from here, the same however long the run
    std::optional<float> quietFrom_;  // level time since which the rope is at its cap with no headway
    float lastHeadway_ = 0.0f;
    float strainMark_ = 1.0f;  // the strain the next tightening is measured from
    Vector3 walkMark_;         // where the character stood at the last step counted
    int headway_ = 0;          // tightenings and steps at the cap
    std::optional<float> stuck_;
    bool ended_ = false;
};

}  // namespace pulpline
