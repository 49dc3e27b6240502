// Autopilot: a player of its own. An InputSource that decides, every frame, where a thumb would be —
// on the floating joystick while a level is played, on a panel's button between levels — from what it
// reads in the scene, never by reaching into the game's state. Its parts:
//   - LevelReader makes a LevelSnapshot of the level when it is set up (fruit rings, danger zones,
//     box, spool, the rope's cap);
//   - RoutePlanner plans the walk (order, directions, turns, the final pull);
//   - a TautRope follows the real walk, so the autopilot knows which fruits the rope holds;
//   - the steering follows the route at full joystick, and plans again from where it stands when the
//     plan fails: the character makes no headway before the last wrap, the fruit it winds onto has
//     burst while others are left, or winding takes up no rope and squeezes nothing;
//   - a plan that keeps failing so with no fruit squeezing, or that squeezes nothing for long while it
//     should (winding, or the rope at its cap), gives way to the planner's next plan; with none left
//     it gives the level up by walking round a danger until the rope is wound onto it, so an attempt
//     ends lost rather than circling, as it does with an attempt not won after 120 s. A retry of a lost level
//     starts from another plan (one further per loss); every other retry plans the level whole.
// After a level ends it presses the finished panel's button (the next level), the game-over panel's
// (the same level again) or the gift pop-up's, so a run plays level after level.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input.h"
#include "engine/object/ref.h"
#include "game/autopilot/level_snapshot.h"
#include "game/autopilot/route.h"
#include "game/autopilot/route_planner.h"
#include "game/autopilot/taut_rope.h"

namespace pulpline {

class Button;
class Fruit;
class FloatingJoystick;
class GameManager;
class LevelController;
class LevelsManager;
class MenuManager;
class PlayerController;
class Rope;

// What the autopilot measured of the level it played last (or plays now).
struct AutopilotLevelStats {
    int levelId = -1;
    float pathLength = 0.0f;        // world units walked while the level was played
    float seconds = 0.0f;           // game time steered, from the first move to the level's end
    float minRopeClearance = 1e9f;  // smallest rope-to-danger-zone distance seen (measureRope only)
    float plannedClearance = 0.0f;  // what the first plan expected
    float plannedRope = 0.0f;       // the taut rope's length where the first plan begins to wind
    int plans = 0;                  // the first plan and every re-plan
    int otherPlans = 0;             // re-plans that passed over the best plan because it had stuck
    float stuckSeconds = 0.0f;      // game time with no headway (stalled, or wound tight with no squeeze)
    float ropeUsed = 0.0f;          // longest rope length seen, world units
    bool gaveUp = false;            // nothing was left to try: it walked the rope into a danger to lose
    bool firstPlanValid = false;
};

class Autopilot : public InputSource {
  public:
    autopilot::PlannerSettings settings;  // a retry of a lost level asks for more room and another plan
    // Also measure, every frame, how close the rope comes to a danger zone (costs a pass over the rope).
    bool measureRope = false;

    void Sample(InputState& state, int frame, float time) override;

    const AutopilotLevelStats& stats() const { return stats_; }
    const autopilot::LevelSnapshot& snapshot() const { return snapshot_; }
    const autopilot::Route& route() const { return route_; }
    const autopilot::TautRope& ropeModel() const { return model_; }

  private:
    // One frame of steering on the level being played; returns the joystick direction (length 0 or 1).
    Vector2 Steer();
    void FindScene();
    bool StartLevel(LevelController& level);
    void Plan();
    // Heads along the route from `at`; atEnd: the route has run out.
    Vector2 Follow(Vector2 at, bool& atEnd);
    // Round a danger zone (none when the level has none), so that the rope is wound onto it: a level
    // that cannot be won is lost, never circled for ever.
    Vector2 GiveUp(Vector2 at);
    // The danger zone to give up on: the one with the most room round it.
    int GiveUpZone(Vector2 at) const;
    void Press(InputState& state, Vector2 direction);
    void Release(InputState& state);
    bool TapButtons(InputState& state);
    void MeasureRope();

    // Scene parts, looked up when the main scene changes.
    Ref<GameManager> game_;
    Ref<LevelsManager> levels_;
    Ref<MenuManager> menus_;
    Ref<FloatingJoystick> joystick_;
    Ref<Button> nextButton_, replayButton_, continueButton_, playButton_;

    // The level being played.
    Ref<LevelController> level_;
    Ref<PlayerController> player_;
    Ref<Rope> rope_;
    std::vector<Ref<Fruit>> fruits_;
    std::vector<float> squeezeSeen_;  // each fruit's highest squeeze progress seen
    std::vector<float> squeezeLast_;  // and its progress in the last frame
    autopilot::LevelSnapshot snapshot_;
    autopilot::TautRope model_;
    autopilot::Route route_;
    size_t progress_ = 0;
    Vector2 lastPosition_;
    float stallSeconds_ = 0.0f;
    float idleSqueezeSeconds_ = 0.0f;
    float longestRope_ = 0.0f;
    float sinceProgress_ = 0.0f;  // game time, while it should squeeze, since a fruit last squeezed or burst
    float lowRope_ = 0.0f;        // shortest rope since it was last seen taking up slack
    int stuckReplans_ = 0;        // re-plans for want of headway since a fruit last squeezed
    int otherPlan_ = 0;           // plans passed over in this attempt because the best ones stuck
    bool givingUp_ = false;
    int giveUpZone_ = -1;
    float slideSeconds_ = 0.0f;
    float slideSide_ = 1.0f;
    bool planned_ = false;
    bool lossCounted_ = false;
    autopilot::PlannerSettings levelSettings_;
    std::map<int, int> losses_;  // level id -> times lost in this run
    AutopilotLevelStats stats_;

    // The thumb.
    bool pressed_ = false;  // on the joystick
    Vector2 base_;
    int tapFrame_ = 0;  // 1: pressing a button, 2: lifting off it
    Vector2 tapAt_;
    int cooldown_ = 0;  // frames before another button may be pressed
};

}  // namespace pulpline
