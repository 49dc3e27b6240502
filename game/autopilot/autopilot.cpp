#include "game/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/ui_layout.h"
#include "game/autopilot/level_reader.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"
#include "game/core/levels_manager.h"
#include "game/elements/fruit.h"
#include "game/player/player_controller.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

using autopilot::Flat;

namespace {

constexpr float kLookahead = 0.45f;          // world units ahead on the route the character heads for
constexpr size_t kSearchAhead = 40;          // route points searched for the nearest one each frame
constexpr float kStallShare = 0.3f;          // moving slower than this share of top speed is no headway
constexpr float kStallSeconds = 0.6f;        // no headway this long before the winding: plan again
constexpr float kIdleSqueezeSeconds = 3.0f;  // winding this long with neither rope taken up nor squeeze
constexpr float kEndReach = 0.3f;            // this close to the route's end, it has run out
constexpr int kMaxPlans = 120;               // per attempt; past this it gives up
constexpr float kOverReach = 1.02f;          // the thumb goes a little past the joystick's rim: full speed
constexpr int kTapCooldown = 20;             // frames between button presses
constexpr float kRetryRoom = 0.1f;           // world units more room round dangers per earlier loss
constexpr float kWindSlack = 0.05f;          // world units: the winding has begun this close to its start
constexpr size_t kCycleRewind = 10;          // route points before the end at which a turn is walked again
constexpr float kLengthGain = 0.05f;         // world units of rope that count as the winding taking it up
constexpr int kStuckReplans = 3;  // re-plans for want of headway with no squeeze furthered: another plan
constexpr float kNoProgressSeconds = 20.0f;  // no squeeze furthered this long: another plan
constexpr int kMaxOtherPlans = 6;            // other plans tried in one attempt before it gives up
constexpr float kGiveUpRoom = 0.6f;          // giving up walks round a danger this far out from its reach
constexpr float kSlideSeconds = 1.5f;        // giving up, blocked: this long sideways
constexpr float kSlackTaken = 0.5f;          // world units of rope taken up that count as progress
constexpr float kAttemptSeconds = 120.0f;    // an attempt not won by then is given up (and retried)

Vector2 Round(Vector2 p) { return {std::round(p.x), std::round(p.y)}; }

bool Shown(const Button* b) {
    return b && b->gameObject()->activeInHierarchy() && b->isActiveAndEnabled() && b->interactable;
}

Button* ButtonUnder(const Ref<GameObject>& panel) {
    GameObject* g = panel.get();
    return g ? g->GetComponentInChildren<Button>(true) : nullptr;
}

}  // namespace

void Autopilot::FindScene() {
    game_ = FindObjectOfType<GameManager>();
    levels_ = FindObjectOfType<LevelsManager>();
    menus_ = FindObjectOfType<MenuManager>();
    joystick_ = {};
    nextButton_ = replayButton_ = continueButton_ = playButton_ = {};
    if (MenuManager* m = menus_.get()) {
        joystick_ = m->floatingJoystick;
        nextButton_ = ButtonUnder(m->gameFinishedPanel);
        replayButton_ = ButtonUnder(m->gameOverPanel);
        continueButton_ = ButtonUnder(m->collectPopUp);
        playButton_ = ButtonUnder(m->menuPanel);
    }
}

bool Autopilot::StartLevel(LevelController& level) {
    level_ = &level;
    player_ = level.playerController;
    rope_ = player_ ? player_->rope : Ref<Rope>{};
    planned_ = false;
    route_.Clear();
    progress_ = 0;
    stallSeconds_ = idleSqueezeSeconds_ = sinceProgress_ = 0.0f;
    lowRope_ = 1e9f;
    stuckReplans_ = otherPlan_ = 0;
    givingUp_ = false;
    giveUpZone_ = -1;
    slideSeconds_ = 0.0f;
    stats_ = AutopilotLevelStats{};
    stats_.levelId = levels_ ? levels_->currentLevelIndexValue() : -1;
    lossCounted_ = false;
    // Each time this level was lost before: more room round the dangers, and another of the plans.
    const int lost = losses_.count(stats_.levelId) ? losses_[stats_.levelId] : 0;
    levelSettings_ = settings;
    levelSettings_.skip = settings.skip + lost;
    // Squeezing in parts uses up the rope on the first few fruits: every other retry plans whole.
    levelSettings_.inParts = settings.inParts && lost % 2 == 0;
    levelSettings_.safeClearance =
        settings.safeClearance + kRetryRoom * static_cast<float>(std::min(lost, 4));
    if (!autopilot::LevelReader::Read(level, snapshot_, fruits_)) return false;
    squeezeSeen_.assign(fruits_.size(), 0.0f);
    squeezeLast_.assign(fruits_.size(), 0.0f);
    model_.Reset(snapshot_.spool, snapshot_.player);
    lastPosition_ = snapshot_.player;
    Plan();
    stats_.plannedClearance = route_.clearance;
    stats_.plannedRope = route_.ropeAtWind;
    stats_.firstPlanValid = route_.valid;
    planned_ = true;
    return true;
}

void Autopilot::Plan() {
    const Vector2 at = player_ ? Flat(player_->transform()->position()) : snapshot_.player;
    autopilot::PlannerSettings s = levelSettings_;
    s.skip += otherPlan_;
    route_ = autopilot::RoutePlanner::Plan(snapshot_, model_, at, s);
    if (route_.empty()) {
        // Nothing the model holds is left to wind onto, yet fruits are: wrap them again.
        bool left = false;
        for (autopilot::FruitInfo& info : snapshot_.fruits) {
            info.rewrap = !info.gone;
            left = left || !info.gone;
        }
        if (left) route_ = autopilot::RoutePlanner::Plan(snapshot_, model_, at, s);
        for (autopilot::FruitInfo& info : snapshot_.fruits) info.rewrap = false;
    }
    progress_ = 0;
    stallSeconds_ = idleSqueezeSeconds_ = 0.0f;
    longestRope_ = rope_ ? rope_->CalculateLength() : 0.0f;
    ++stats_.plans;
}

Vector2 Autopilot::Follow(Vector2 at, bool& atEnd) {
    atEnd = false;
    if (route_.empty()) return {};
    // The nearest route point a little ahead of the last one, then the point to head for.
    const size_t n = route_.points.size();
    size_t best = progress_;
    float bestDistance = Vector2::Distance(route_.points[progress_], at);
    for (size_t i = progress_ + 1; i < n && i <= progress_ + kSearchAhead; ++i) {
        const float d = Vector2::Distance(route_.points[i], at);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    progress_ = best;
    // Winding: near the end of the repeated turn, the same place one turn earlier; never before the
    // route's start, where a turn begins within its first few points.
    const size_t turn = n - 1 - route_.cycleFrom;
    if (route_.cycleFrom > 0 && progress_ + kCycleRewind >= n - 1 && progress_ >= turn) progress_ -= turn;
    const float goal = route_.along[progress_] + kLookahead;
    size_t j = progress_;
    while (j + 1 < n && route_.along[j] < goal) ++j;
    atEnd = j + 1 == n && Vector2::Distance(route_.points[j], at) < kEndReach;
    return atEnd ? (route_.points[n - 1] - route_.points[n - 2]).normalized()
                 : (route_.points[j] - at).normalized();
}

int Autopilot::GiveUpZone(Vector2 at) const {
    // The danger with the freest ring of floor round it (walls and fruits left in the way of a
    // circle walked round it), the nearest of equals.
    int best = -1;
    float bestRoom = -1e9f, bestDistance = 1e9f;
    for (size_t i = 0; i < snapshot_.zones.size(); ++i) {
        const autopilot::ConvexZone& z = snapshot_.zones[i].zone;
        const float r = z.reach + kGiveUpRoom;
        float room = std::min({z.center.x - r - snapshot_.xMin, snapshot_.xMax - z.center.x - r,
                               z.center.y - r - snapshot_.zMin, snapshot_.zMax - z.center.y - r});
        for (const autopilot::FruitInfo& f : snapshot_.fruits)
            if (!f.gone)
                room = std::min(room, std::fabs(Vector2::Distance(f.contact.center, z.center) - r) -
                                          f.contact.radius - snapshot_.bodyRadius);
        room = std::min(room, kGiveUpRoom);  // room enough is room enough: then the nearest
        const float distance = z.Distance(at);
        if (room > bestRoom + 1e-3f || (room > bestRoom - 1e-3f && distance < bestDistance)) {
            best = static_cast<int>(i);
            bestRoom = room;
            bestDistance = distance;
        }
    }
    return best;
}

Vector2 Autopilot::GiveUp(Vector2 at) {
    if (giveUpZone_ < 0) giveUpZone_ = GiveUpZone(at);
    if (giveUpZone_ < 0) return {};
    // Round and round the danger, a little out from it: the rope trailing behind is wound onto it,
    // which it cannot be without touching it.
    const autopilot::ConvexZone& z = snapshot_.zones[static_cast<size_t>(giveUpZone_)].zone;
    const float radius = z.reach + kGiveUpRoom;
    const Vector2 out = at - z.center;
    const float d = std::max(out.magnitude(), 1e-3f);
    const Vector2 radial = out / d;
    const float error = std::clamp((d - radius) / radius, -1.0f, 1.0f);
    return (autopilot::Perp(radial) - radial * (2.0f * error)).normalized();
}

Vector2 Autopilot::Steer() {
    const PlayerController* player = player_.get();
    if (!player) return {};
    const Vector2 at = Flat(player->transform()->position());
    const float dt = std::max(Time::deltaTime(), 1e-4f);

    // Fruits that burst let go of the rope.
    bool burst = false;
    for (size_t i = 0; i < fruits_.size(); ++i) {
        autopilot::FruitInfo& info = snapshot_.fruits[i];
        if (info.gone) continue;
        const Fruit* f = fruits_[i].get();
        if (f && !f->hasBurst() && f->gameObject()->activeInHierarchy()) continue;
        info.gone = true;
        model_.Release(static_cast<int>(i), snapshot_.fruits);
        burst = true;
    }
    model_.MoveEnd(at, snapshot_.fruits);
    const float moved = Vector2::Distance(at, lastPosition_);
    stats_.pathLength += moved;
    stats_.seconds += dt;
    lastPosition_ = at;

    if (givingUp_) {
        // Blocked on the way (a fruit in it), it slides sideways for a while, one side then the other.
        const Vector2 d = GiveUp(at);
        stallSeconds_ = moved < kStallShare * snapshot_.topSpeed * dt ? stallSeconds_ + dt : 0.0f;
        if (stallSeconds_ >= kStallSeconds) {
            stallSeconds_ = 0.0f;
            slideSeconds_ = kSlideSeconds;
            slideSide_ = -slideSide_;
        }
        if (slideSeconds_ <= 0.0f) return d;
        slideSeconds_ -= dt;
        return Vector2{-d.y, d.x} * slideSide_;
    }
    // However it goes, an attempt ends: past its time it is lost on purpose, and the retry plans anew.
    if (stats_.seconds >= kAttemptSeconds && !snapshot_.zones.empty()) {
        givingUp_ = stats_.gaveUp = true;
        return GiveUp(at);
    }
    bool atEnd = false;
    const Vector2 direction = Follow(at, atEnd);
    if (route_.empty()) return direction;
    const bool winding = route_.along[progress_] >= route_.windFrom - kWindSlack;
    const bool stalled = moved < kStallShare * snapshot_.topSpeed * dt;
    stallSeconds_ = stalled ? stallSeconds_ + dt : 0.0f;

    // Headway while winding: the rope taken up, a fruit squeezing or bursting.
    bool headway = burst;
    bool squeezed = burst;  // a fruit squeezing this frame (rope taken up alone is not)
    for (size_t i = 0; i < fruits_.size(); ++i) {
        if (snapshot_.fruits[i].gone) continue;
        const Fruit* f = fruits_[i].get();
        const float p = f ? f->squeezeProgress() : 0.0f;
        if (p > squeezeSeen_[i]) headway = true;
        if (p > squeezeLast_[i]) squeezed = true;
        squeezeLast_[i] = p;
        squeezeSeen_[i] = std::max(squeezeSeen_[i], p);
        snapshot_.fruits[i].squeezing = squeezeSeen_[i] > 0.0f;
        snapshot_.fruits[i].progress = squeezeSeen_[i];
    }
    const float length = rope_ ? rope_->CalculateLength() : 0.0f;
    if (burst) longestRope_ = length;
    if (length > longestRope_ + kLengthGain) {
        longestRope_ = length;
        headway = true;
    }
    idleSqueezeSeconds_ = winding && !headway ? idleSqueezeSeconds_ + dt : 0.0f;
    stats_.ropeUsed = std::max(stats_.ropeUsed, length);
    // Time without a squeeze counts only while it should squeeze: winding, or the rope at its cap.
    const bool shouldSqueeze = winding || (player_ && length >= player_->maxRopeLength * 0.98f);
    // Rope taken up at the cap is progress too: a burst fruit's slack loop being wound in.
    lowRope_ = std::min(lowRope_, length);
    const bool takingUp = length > lowRope_ + kSlackTaken;
    if (takingUp || burst) lowRope_ = length;
    sinceProgress_ = squeezed || takingUp || !shouldSqueeze ? 0.0f : sinceProgress_ + dt;
    if (stalled || (winding && !headway)) stats_.stuckSeconds += dt;

    bool replan = false;
    if (!winding && stallSeconds_ >= kStallSeconds) replan = true;
    // The fruit wound onto has burst: wind onto another.
    if (winding && !route_.order.empty() && snapshot_.fruits[static_cast<size_t>(route_.order.back())].gone)
        replan = true;
    if (idleSqueezeSeconds_ >= kIdleSqueezeSeconds) {
        // Wound tight and nothing squeezes: the fruits the model counts as wrapped are not.
        for (size_t i = 0; i < fruits_.size(); ++i) {
            autopilot::FruitInfo& info = snapshot_.fruits[i];
            if (!info.gone && autopilot::RoutePlanner::Wrapped(info, model_.ArcOn(static_cast<int>(i))))
                info.rewrap = true;
        }
        replan = true;
    }
    // A plan that keeps getting stuck with no fruit squeezing, or has squeezed nothing for long while it
    // should, is given up for the next one; when none is left, the level is given up by losing it.
    const bool forWantOfHeadway = replan && (stalled || idleSqueezeSeconds_ >= kIdleSqueezeSeconds);
    if (squeezed) stuckReplans_ = 0;
    if (forWantOfHeadway) ++stuckReplans_;
    const bool another = stuckReplans_ > kStuckReplans || sinceProgress_ >= kNoProgressSeconds;
    if (another) {
        replan = true;
        stuckReplans_ = 0;
        sinceProgress_ = 0.0f;
        ++otherPlan_;
        ++stats_.otherPlans;
        if ((otherPlan_ > kMaxOtherPlans || stats_.plans >= kMaxPlans) && !snapshot_.zones.empty()) {
            givingUp_ = stats_.gaveUp = true;
            return GiveUp(at);
        }
    }
    if (!replan || stats_.plans >= kMaxPlans) return direction;
    Plan();
    for (autopilot::FruitInfo& info : snapshot_.fruits) info.rewrap = false;
    return Follow(at, atEnd);
}

void Autopilot::Press(InputState& state, Vector2 direction) {
    const FloatingJoystick* j = joystick_.get();
    if (!pressed_) {
        // A fresh touch lands on the joystick's area first; the drag steers from there.
        base_ = j ? Round(UiLayout::ScreenRect(*j->gameObject()).center()) : Vector2{540, 520};
        state.SetPointer(true, base_);
        pressed_ = true;
        return;
    }
    const float reach = (j ? j->radiusPixels() : 140.0f) * kOverReach;
    state.SetPointer(true, Round(base_ + direction * reach));
}

void Autopilot::Release(InputState& state) {
    state.SetPointer(false, pressed_ ? base_ : state.pointerPosition);
    pressed_ = false;
}

bool Autopilot::TapButtons(InputState& state) {
    if (cooldown_ > 0) --cooldown_;
    Button* button = nullptr;
    for (Button* b : {continueButton_.get(), nextButton_.get(), replayButton_.get(), playButton_.get()})
        if (Shown(b)) {
            button = b;
            break;
        }
    if (!button) return false;
    if (pressed_ || cooldown_ > 0) {
        Release(state);
        return true;
    }
    tapAt_ = Round(UiLayout::ScreenRect(*button->gameObject()).center());
    state.SetPointer(true, tapAt_);
    tapFrame_ = 1;
    return true;
}

void Autopilot::MeasureRope() {
    const Rope* rope = rope_.get();
    if (!rope || snapshot_.zones.empty()) return;
    float best = stats_.minRopeClearance;
    for (const Vector3& p : rope->particlePositions()) best = std::min(best, snapshot_.Clearance(Flat(p)));
    stats_.minRopeClearance = best;
}

void Autopilot::Sample(InputState& state, int, float) {
    if (tapFrame_ == 1) {
        state.SetPointer(false, tapAt_);
        tapFrame_ = 0;
        cooldown_ = kTapCooldown;
        return;
    }
    if (!menus_ || !game_ || !levels_) FindScene();
    const GameManager* game = game_.get();
    LevelsManager* levels = levels_.get();
    if (!game || !levels) {
        Release(state);
        return;
    }
    LevelController* level =
        levels->currentLevelModel ? levels->currentLevelModel->levelController.get() : nullptr;
    if (level && level != level_.get()) {
        level_ = {};
        planned_ = false;
    }
    if (level && !planned_) StartLevel(*level);

    if (level_ && !lossCounted_ && game->gameState() == GameState::GameOver) {
        lossCounted_ = true;
        ++losses_[stats_.levelId];
    }
    const PlayerController* player = player_.get();
    const bool playing = planned_ && game->gameState() == GameState::Started && !levels->finished() &&
                         player && player->canMove();
    if (playing) {
        Press(state, Steer());
        if (measureRope) MeasureRope();
        return;
    }
    if (TapButtons(state)) return;
    Release(state);
}

}  // namespace pulpline
