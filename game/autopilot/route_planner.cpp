#include "game/autopilot/route_planner.h"

#include <algorithm>
#include <cmath>

namespace pulpline::autopilot {

void Route::Add(Vector2 p) {
    if (!points.empty() && Vector2::Distance(points.back(), p) < 1e-4f) return;
    along.push_back(points.empty() ? 0.0f : along.back() + Vector2::Distance(points.back(), p));
    points.push_back(p);
}

namespace {

constexpr float kBodyGap = 0.06f;  // between the character's collider and a ring it walks past
constexpr float kBoundsMargin = 0.02f;
constexpr float kHoldShare = 0.95f;  // the taut rope is held back a little before the model says
constexpr float kStretch = 1.15f;    // rope length, in caps, wanted when the last wrap is done: just short
                                     // of the squeeze, so that every fruit starts squeezing together
constexpr float kMaxExtraTurns = 3.0f;
constexpr int kMaxBurstSets = 6;       // fruits whose bursts are combined in the check
constexpr float kSqueezingArc = 1.0f;  // radians of hold that keep a squeezing fruit squeezing
constexpr float kMayBurst = 0.5f;      // forecast progress from which a fruit may burst (it does at 0.95)
constexpr float kBurstProgress = 0.95f;
constexpr float kWindRate = 1.3f;  // squeeze rate foreseen while winding (strain about 0.7)
constexpr float kBurstOrderSlack = 0.35f;
constexpr float kHarmlessGap = 0.12f;  // seconds: a swing this short ends with the level
constexpr float kBumpPenalty = 60.0f;  // a leg that walks into another fruit's ring
constexpr int kPhaseCandidates = 4;    // plans tried in parts when none works whole
constexpr float kViaSpacing = 1.0f;    // world units between the grid points a walk may go by
constexpr float kViaMargin = 0.4f;     // grid points keep this far inside the box
constexpr float kViaRoom = 0.4f;       // and this much more than needed from dangers and rings
constexpr float kViaWanted = 0.3f;     // a straight way with this much room to spare is taken  // seconds:
                                       // bursts closer than this may come in either order

float SegmentClearance(const LevelSnapshot& level, Vector2 a, Vector2 b) { return level.Clearance(a, b); }

// The walked arc from angle `from` to `to` in direction `side`, at least `turns` whole turns.
float WalkArc(float from, float to, int side, float turns) {
    const float g = WrapTwoPi(static_cast<float>(side) * (to - from));
    const float target = turns * kTwoPi;
    const float more = std::max(0.0f, std::ceil((target - g) / kTwoPi));
    return g + kTwoPi * more;
}

struct Walk {
    Circle circle;
    float penalty = 0.0f;
};

struct Leg {
    bool ok = false;
    bool hasVia = false;  // the walk goes by `via` first (a way round a danger)
    Vector2 via;
    Vector2 leave, arrive;  // walked: off the last circle (or the start), onto the next
    float walk = 0.0f;      // walked length
    float taut = 0.0f;      // the taut rope's tangent between the rings
    float clearance = 0.0f;
    float penalty = 0.0f;
};

struct Via {
    Vector2 at;
    float clearance = 0.0f;  // of the walk there and the rope's swing on the way
};

struct Candidate {
    std::vector<int> nodes;
    float extraTurns = 0.0f;  // added round every fruit, to use up rope the level gives in plenty
    float cost = 0.0f;
};

class Planning {
  public:
    Planning(const LevelSnapshot& level, const TautRope& rope, Vector2 player, const PlannerSettings& s)
        : level_(level), s_(s), player_(player) {
        holdAt_ = level.maxRopeLength / std::max(level.strainFloor, 0.1f);
        squeezeAt_ = level.maxRopeLength / std::max(level.squeezeTension, 0.1f) * 1.06f;
        stretchAt_ = level.maxRopeLength * kStretch;
        const auto& fruits = level.fruits;
        const int lastPeg = rope.pegs().empty() ? -1 : rope.pegs().back().fruit;
        for (size_t f = 0; f < fruits.size(); ++f) {
            if (fruits[f].gone) continue;
            if (!fruits[f].rewrap && RoutePlanner::Wrapped(fruits[f], rope.ArcOn(static_cast<int>(f))))
                continue;
            todo_.push_back(static_cast<int>(f));
        }
        lastPegFruit_ = lastPeg;
        if (!rope.pegs().empty()) {
            const RopePeg& p = rope.pegs().back();
            anchor_ = fruits[static_cast<size_t>(p.fruit)].contact;
            anchorSide_ = p.side;
        } else {
            anchor_ = {rope.start(), 0.0f};
            anchorSide_ = 1;
        }
        ropeBefore_ = rope.Length(fruits);
        Vector2 a, b;
        rope.Segment(rope.segmentCount() - 1, a, b);
        ropeBefore_ -= Vector2::Distance(a, b);
    }

    const std::vector<int>& todo() const { return todo_; }
    void Wrap(int fruit) {
        if (std::find(todo_.begin(), todo_.end(), fruit) == todo_.end()) todo_.push_back(fruit);
    }

    void Prepare() {
        turns_.assign(level_.fruits.size(), s_.wrapTurns);
        for (const auto& [fruit, turns] : forced_) turns_[static_cast<size_t>(fruit)] = turns;
        walks_.assign(level_.fruits.size(), Walk{});
        for (int f : todo_) walks_[static_cast<size_t>(f)] = ChooseWalk(f);
        const int n = nodeCount();
        PrepareVias();
        starts_.assign(static_cast<size_t>(n), Leg{});
        legs_.assign(static_cast<size_t>(n * n), Leg{});
        for (int v = 0; v < n; ++v) {
            starts_[static_cast<size_t>(v)] = StartLeg(v);
            for (int u = 0; u < n; ++u)
                if (FruitOf(u) != FruitOf(v)) legs_[static_cast<size_t>(u * n + v)] = MakeLeg(u, v);
        }
    }

    void Search() {
        std::vector<int> path;
        path.reserve(todo_.size());
        Extend(path, 0u, 0.0f, 0.0f, ropeBefore_, 1e9f);
    }

    std::vector<Candidate>& candidates() { return best_; }

    Route Build(const Candidate& c) const {
        Route r;
        r.Add(player_);
        for (size_t i = 0; i < c.nodes.size(); ++i) {
            const int v = c.nodes[i];
            const int f = FruitOf(v);
            const Circle& w = walks_[static_cast<size_t>(f)].circle;
            const Leg& leg = i == 0 ? starts_[static_cast<size_t>(v)] : LegOf(c.nodes[i - 1], v);
            if (leg.hasVia) Line(r, r.points.back(), leg.via);
            Line(r, r.points.back(), leg.arrive);
            const float aIn = AngleOf(leg.arrive - w.center);
            const bool last = i + 1 == c.nodes.size();
            const float turns = turns_[static_cast<size_t>(f)] + c.extraTurns;
            const float arc =
                last ? turns * kTwoPi
                     : WalkArc(aIn, AngleOf(LegOf(v, c.nodes[i + 1]).leave - w.center), SideOf(v), turns);
            Arc(r, w, aIn, arc, SideOf(v));
            r.order.push_back(f);
            r.sides.push_back(SideOf(v));
            r.turns.push_back(arc / kTwoPi);
            r.wrapEnds.push_back(r.length());
            if (last) {
                // Then round and round: one more turn, which the steering walks again and again.
                r.windFrom = r.length();
                r.cycleFrom = r.points.size() - 1;
                Arc(r, w, aIn + static_cast<float>(SideOf(v)) * arc, kTwoPi, SideOf(v));
            }
        }
        r.cost = c.cost;
        return r;
    }

    float holdAt() const { return holdAt_; }
    float squeezeAt() const { return squeezeAt_; }
    void BumpTurns(int fruit, float by) { turns_[static_cast<size_t>(fruit)] += by; }
    void SetTurns(int fruit, float turns) { forced_.push_back({fruit, turns}); }

  private:
    int nodeCount() const { return static_cast<int>(todo_.size()) * 2; }
    int FruitOf(int node) const { return todo_[static_cast<size_t>(node / 2)]; }
    int SideOf(int node) const { return node % 2 ? 1 : -1; }
    const Leg& LegOf(int u, int v) const { return legs_[static_cast<size_t>(u * nodeCount() + v)]; }
    const Circle& ContactOf(int f) const { return level_.fruits[static_cast<size_t>(f)].contact; }

    float Penalty(float clearance) const {
        if (clearance < s_.safeClearance) return 200.0f + 50.0f * (s_.safeClearance - clearance);
        return 6.0f * std::max(0.0f, s_.wantClearance - clearance);
    }

    // Is p (a walked point) clear of every ring but `except`'s?
    float FruitRoom(Vector2 a, Vector2 b, int exceptA, int exceptB) const {
        float best = 1e9f;
        for (size_t g = 0; g < level_.fruits.size(); ++g) {
            const FruitInfo& fruit = level_.fruits[g];
            if (fruit.gone || static_cast<int>(g) == exceptA || static_cast<int>(g) == exceptB) continue;
            best = std::min(best, PointSegmentDistance(fruit.contact.center, a, b) - fruit.contact.radius -
                                      level_.bodyRadius);
        }
        return best;
    }

    Walk ChooseWalk(int f) const {
        const Circle& c = ContactOf(f);
        Walk best;
        float bestScore = -1e9f;
        for (float gap : s_.walkGaps) {
            const float r = c.radius + gap;
            const float bounds = std::min({c.center.x - r - level_.xMin, level_.xMax - c.center.x - r,
                                           c.center.y - r - level_.zMin, level_.zMax - c.center.y - r}) -
                                 kBoundsMargin;
            float fruitRoom = 1e9f;
            for (size_t g = 0; g < level_.fruits.size(); ++g) {
                const FruitInfo& other = level_.fruits[g];
                if (other.gone || static_cast<int>(g) == f) continue;
                fruitRoom = std::min(fruitRoom, Vector2::Distance(other.contact.center, c.center) - r -
                                                    other.contact.radius - level_.bodyRadius - kBodyGap);
            }
            const float zoneRoom = level_.Clearance(c.center) - r - s_.safeClearance;
            Walk w;
            w.circle = {c.center, r};
            if (bounds >= 0.0f && fruitRoom >= 0.0f && zoneRoom >= 0.0f) return w;
            const float score = std::min({bounds * 2.0f, fruitRoom, zoneRoom});
            if (score > bestScore) {
                bestScore = score;
                best = w;
                best.penalty = 30.0f + 40.0f * std::max(0.0f, -score);
            }
        }
        return best;
    }

    // The rope sweeps from `from` (a ring or a point) toward points along the walk a -> b.
    float Sweep(const Circle& from, int side, Vector2 a, Vector2 b, int samples) const {
        float best = 1e9f;
        for (int k = 0; k <= samples; ++k) {
            const Vector2 q = a + (b - a) * (static_cast<float>(k) / static_cast<float>(samples));
            Vector2 x, y;
            if (Tangent(from, side, {q, 0.0f}, 1, x, y))
                best = std::min(best, SegmentClearance(level_, x, y));
        }
        return best;
    }

    // From where the character stands (or, after walking there first, from `from`) onto node v's
    // walk circle.
    Leg StartLegFrom(int v, Vector2 from) const {
        Leg leg;
        const int f = FruitOf(v);
        const Circle& w = walks_[static_cast<size_t>(f)].circle;
        const Vector2 d = from - w.center;
        Vector2 unused;
        if (d.magnitude() > w.radius + 1e-3f) {
            if (!Tangent({from, 0.0f}, 1, w, SideOf(v), unused, leg.arrive)) return leg;
        } else {
            leg.arrive = w.center + d.normalized() * w.radius;  // inside the circle: straight out to it
        }
        // The side of a fruit the rope already ends on cannot change without unwinding it.
        if (f == lastPegFruit_ && SideOf(v) != anchorSide_) return leg;
        leg.leave = from;
        leg.walk = Vector2::Distance(from, leg.arrive);
        // Walking into another ring is a bump and a detour, not a plan; kept only when nothing else is.
        const float bump =
            leg.walk > 0.05f && FruitRoom(from, leg.arrive, f, -1) < kBodyGap ? kBumpPenalty : 0.0f;
        if (f == lastPegFruit_) {
            // The rope already ends on this ring: walking to the circle only swings its last part.
            const Circle& ring = ContactOf(f);
            leg.clearance = std::min(SegmentClearance(level_, from, leg.arrive),
                                     Sweep(ring, SideOf(v), from, leg.arrive, 4));
            leg.penalty = walks_[static_cast<size_t>(f)].penalty + bump;
            leg.ok = true;
            return leg;
        }
        Vector2 tl, ta;
        if (!Tangent(anchor_, anchorSide_, ContactOf(f), SideOf(v), tl, ta)) return leg;
        leg.taut = Vector2::Distance(tl, ta);
        leg.clearance =
            std::min({SegmentClearance(level_, from, leg.arrive), SegmentClearance(level_, tl, ta),
                      Sweep(anchor_, anchorSide_, from, leg.arrive, 4)});
        leg.penalty = walks_[static_cast<size_t>(f)].penalty + Catches(tl, ta, f, -1) + bump;
        leg.ok = true;
        return leg;
    }

    float LegCost(const Leg& leg) const {
        return leg.ok ? leg.walk + Penalty(leg.clearance) + leg.penalty : 1e30f;
    }

    // The straight way, or, when it passes too close to a danger, the best way by one point of a
    // grid over the box.
    Leg StartLeg(int v) const {
        Leg best = StartLegFrom(v, player_);
        if (best.ok && best.clearance >= s_.safeClearance + kViaWanted) return best;
        for (const Via& via : vias_) {
            Leg leg = StartLegFrom(v, via.at);
            if (!leg.ok) continue;
            leg.hasVia = true;
            leg.via = via.at;
            leg.leave = player_;
            leg.walk += Vector2::Distance(player_, via.at);
            leg.clearance = std::min(leg.clearance, via.clearance);
            if (LegCost(leg) < LegCost(best)) best = leg;
        }
        return best;
    }

    // Points worth walking by: on a grid over the box, clear of dangers and rings, with the way to
    // them from where the character stands measured once.
    void PrepareVias() {
        vias_.clear();
        for (float x = level_.xMin + kViaMargin; x <= level_.xMax - kViaMargin; x += kViaSpacing)
            for (float z = level_.zMin + kViaMargin; z <= level_.zMax - kViaMargin; z += kViaSpacing) {
                const Vector2 p{x, z};
                if (level_.Clearance(p) < s_.safeClearance + kViaRoom) continue;
                if (FruitRoom(p, p, -1, -1) < kBodyGap + kViaRoom) continue;
                if (FruitRoom(player_, p, -1, -1) < kBodyGap) continue;
                const float clearance = std::min(SegmentClearance(level_, player_, p),
                                                 Sweep(anchor_, anchorSide_, player_, p, 4));
                if (clearance < s_.safeClearance) continue;
                vias_.push_back({p, clearance});
            }
    }

    float Catches(Vector2 a, Vector2 b, int fa, int fb) const {
        float penalty = 0.0f;
        for (size_t g = 0; g < level_.fruits.size(); ++g) {
            const FruitInfo& fruit = level_.fruits[g];
            if (fruit.gone || static_cast<int>(g) == fa || static_cast<int>(g) == fb) continue;
            if (PointSegmentDistance(fruit.contact.center, a, b) < fruit.contact.radius) penalty += 2.0f;
        }
        return penalty;
    }

    Leg MakeLeg(int u, int v) const {
        Leg leg;
        const int fu = FruitOf(u), fv = FruitOf(v);
        const Circle& wu = walks_[static_cast<size_t>(fu)].circle;
        const Circle& wv = walks_[static_cast<size_t>(fv)].circle;
        if (!Tangent(wu, SideOf(u), wv, SideOf(v), leg.leave, leg.arrive)) return leg;
        Vector2 tl, ta;
        if (!Tangent(ContactOf(fu), SideOf(u), ContactOf(fv), SideOf(v), tl, ta)) return leg;
        const float bump = FruitRoom(leg.leave, leg.arrive, fu, fv) < kBodyGap ? kBumpPenalty : 0.0f;
        leg.walk = Vector2::Distance(leg.leave, leg.arrive);
        leg.taut = Vector2::Distance(tl, ta);
        leg.clearance =
            std::min({SegmentClearance(level_, leg.leave, leg.arrive), SegmentClearance(level_, tl, ta),
                      Sweep(ContactOf(fu), SideOf(u), leg.leave, leg.arrive, 3)});
        leg.penalty = walks_[static_cast<size_t>(fv)].penalty + Catches(tl, ta, fu, fv) + bump;
        leg.ok = true;
        return leg;
    }

    void Keep(const Candidate& c) {
        const int k = std::max(1, s_.candidates);
        auto at = std::upper_bound(best_.begin(), best_.end(), c.cost,
                                   [](float cost, const Candidate& o) { return cost < o.cost; });
        if (static_cast<int>(at - best_.begin()) >= k) return;
        best_.insert(at, c);
        if (static_cast<int>(best_.size()) > k) best_.pop_back();
    }

    float Bound() const {
        return static_cast<int>(best_.size()) >= std::max(1, s_.candidates) ? best_.back().cost : 1e30f;
    }

    void Extend(std::vector<int>& path, unsigned visited, float aIn, float cost, float rope,
                float clearance) {
        if (cost >= Bound()) return;
        const int n = nodeCount();
        if (path.size() == todo_.size()) {
            Leaf(path, cost, rope);
            return;
        }
        for (int v = 0; v < n; ++v) {
            if (visited & (1u << (v / 2))) continue;
            const Leg& leg = path.empty() ? starts_[static_cast<size_t>(v)] : LegOf(path.back(), v);
            if (!leg.ok) continue;
            float c = cost + leg.walk + Penalty(leg.clearance) + leg.penalty;
            float length = rope + leg.taut;
            if (!path.empty()) {
                const int u = path.back();
                const int fu = FruitOf(u);
                const Circle& w = walks_[static_cast<size_t>(fu)].circle;
                const float arc =
                    WalkArc(aIn, AngleOf(leg.leave - w.center), SideOf(u), turns_[static_cast<size_t>(fu)]);
                c += arc * w.radius;
                length += arc * ContactOf(fu).radius;
            }
            const int fv = FruitOf(v);
            path.push_back(v);
            Extend(path, visited | (1u << (v / 2)),
                   AngleOf(leg.arrive - walks_[static_cast<size_t>(fv)].circle.center), c, length,
                   std::min(clearance, leg.clearance));
            path.pop_back();
        }
    }

    void Leaf(const std::vector<int>& path, float cost, float rope) {
        const int v = path.back();
        const int f = FruitOf(v);
        const Circle& w = walks_[static_cast<size_t>(f)].circle;
        const float r = ContactOf(f).radius;
        const float arc = turns_[static_cast<size_t>(f)] * kTwoPi;
        const float tail = std::sqrt(std::max(0.0f, w.radius * w.radius - r * r));
        float end = rope + arc * r + tail;
        Candidate c;
        c.nodes = path;
        c.cost = cost + arc * w.radius;
        // A rope longer than the walk needs is used up by more turns round every fruit, walked while
        // it still pays out freely, so that it is stretched well past the squeeze when the last
        // wrap is done.
        if (end < stretchAt_ && arc > 0.0f) {
            float rings = 0.0f, walks = 0.0f;
            for (int node : path) {
                rings += ContactOf(FruitOf(node)).radius;
                walks += walks_[static_cast<size_t>(FruitOf(node))].circle.radius;
            }
            c.extraTurns = std::min(kMaxExtraTurns, (stretchAt_ - end) / (kTwoPi * rings));
            end += c.extraTurns * kTwoPi * rings;
            c.cost += c.extraTurns * kTwoPi * walks;
        }
        // What is still short is wound up at the end, at the ring's share of the walk.
        c.cost += std::max(0.0f, squeezeAt_ - end) * w.radius / std::max(r, 0.1f);
        if (end > holdAt_ * kHoldShare) c.cost += 100.0f + 10.0f * (end - holdAt_ * kHoldShare);
        Keep(c);
    }

    static void Line(Route& r, Vector2 a, Vector2 b) {
        const float d = Vector2::Distance(a, b);
        const int n = std::max(1, static_cast<int>(std::ceil(d / kRouteSpacing)));
        for (int i = 1; i <= n; ++i) r.Add(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
    }

    static void Arc(Route& r, const Circle& c, float from, float arc, int side) {
        const int n = std::max(1, static_cast<int>(std::ceil(arc * c.radius / kRouteSpacing)));
        for (int i = 1; i <= n; ++i) {
            const float a =
                from + static_cast<float>(side) * arc * (static_cast<float>(i) / static_cast<float>(n));
            r.Add(c.center + FromAngle(a) * c.radius);
        }
    }

    const LevelSnapshot& level_;
    const PlannerSettings& s_;
    Vector2 player_;
    std::vector<int> todo_;
    std::vector<float> turns_;
    std::vector<std::pair<int, float>> forced_;
    std::vector<Walk> walks_;
    std::vector<Leg> starts_, legs_;
    std::vector<Via> vias_;
    std::vector<Candidate> best_;
    Circle anchor_;
    int anchorSide_ = 1;
    int lastPegFruit_ = -1;
    float ropeBefore_ = 0.0f;
    float holdAt_ = 0.0f, squeezeAt_ = 0.0f, stretchAt_ = 0.0f;
};

// The squeeze as the check foresees it: each fruit's progress from the rope's strain along the walk
// (below the cap the rest length trails the walk by speed / stretch rate; past it the cap stretches
// the rope), so that only the fruits that could burst by then are made to burst in the check.
struct Forecast {
    std::vector<float> progress;

    explicit Forecast(const LevelSnapshot& level) {
        for (const FruitInfo& f : level.fruits) progress.push_back(f.progress);
    }
    static float Strain(const LevelSnapshot& level, float length) {
        if (length <= 0.0f) return 1.0f;
        if (length > level.maxRopeLength) return level.maxRopeLength / length;
        return std::max(0.0f, length - level.topSpeed / std::max(level.stretchSpeed, 0.1f)) / length;
    }
    // `seconds` of walking with the rope this long.
    void Advance(const LevelSnapshot& level, const TautRope& rope, float length, float seconds) {
        const float strain = Strain(level, length);
        if (strain >= level.squeezeTension) return;
        const float rate = 1.0f + std::clamp(1.0f - strain, 0.0f, 1.0f);
        for (size_t f = 0; f < level.fruits.size(); ++f) {
            const FruitInfo& fruit = level.fruits[f];
            if (fruit.gone || !RoutePlanner::Wrapped(fruit, rope.ArcOn(static_cast<int>(f)))) continue;
            progress[f] += seconds * rate / std::max(fruit.squeezeSeconds, 0.1f);
        }
    }
    // Fruits the rope holds that may burst soon.
    std::vector<int> Bursting(const TautRope& rope, const LevelSnapshot& level) const {
        std::vector<int> out;
        for (const RopePeg& p : rope.pegs()) {
            const size_t f = static_cast<size_t>(p.fruit);
            if (level.fruits[f].gone || progress[f] < kMayBurst) continue;
            if (std::find(out.begin(), out.end(), p.fruit) == out.end()) out.push_back(p.fruit);
        }
        return out;
    }
    // Seconds of squeezing each wrapped fruit still needs.
    float Remaining(const LevelSnapshot& level, int f) const {
        const FruitInfo& fruit = level.fruits[static_cast<size_t>(f)];
        return std::max(0.0f, kBurstProgress - progress[static_cast<size_t>(f)]) * fruit.squeezeSeconds /
               kWindRate;
    }
};

// Clearance of the rope once it has swung from `before` to `after`: the new rope's own, and nothing
// once a danger zone lies in the floor it swept on the way (between the two ropes).
float SwingClearance(const TautRope& before, const TautRope& after, const LevelSnapshot& level) {
    float best = after.Clearance(level);
    if (best <= 0.0f) return 0.0f;
    std::vector<Vector2> ring, back;
    before.Polyline(level.fruits, ring);
    after.Polyline(level.fruits, back);
    ring.insert(ring.end(), back.rbegin(), back.rend());
    for (const DangerZone& z : level.zones)
        if (WindingNumber(ring, z.zone.center) != 0) return 0.0f;
    return best;
}

// Smallest clearance of the rope as it swings when one of `fruits` bursts.
float BurstClearance(const TautRope& rope, const LevelSnapshot& level, const std::vector<int>& fruits) {
    float best = 1e9f;
    for (int f : fruits) {
        TautRope gone = rope;
        std::vector<FruitInfo> left = level.fruits;
        left[static_cast<size_t>(f)].gone = true;
        gone.Release(f, left);
        best = std::min(best, SwingClearance(rope, gone, level));
    }
    return best;
}

// The same for every set of the wrapped fruits that may have burst while the others have not, in an
// order the forecast allows: a fruit needing clearly less squeezing than another goes first.
float BurstSetsClearance(const TautRope& rope, const LevelSnapshot& level, const Forecast& forecast) {
    std::vector<int> fruits;
    for (const RopePeg& p : rope.pegs()) {
        const FruitInfo& fruit = level.fruits[static_cast<size_t>(p.fruit)];
        if (!fruit.gone && RoutePlanner::Wrapped(fruit, rope.ArcOn(p.fruit)) &&
            std::find(fruits.begin(), fruits.end(), p.fruit) == fruits.end())
            fruits.push_back(p.fruit);
    }
    const size_t n = std::min(fruits.size(), static_cast<size_t>(kMaxBurstSets));
    std::vector<float> remaining(n);
    for (size_t i = 0; i < n; ++i) remaining[i] = forecast.Remaining(level, fruits[i]);
    float best = 1e9f;
    for (unsigned mask = 1; mask + 1 < (1u << n); ++mask) {
        bool plausible = true;
        for (size_t i = 0; i < n && plausible; ++i) {
            if (!(mask & (1u << i))) continue;
            for (size_t j = 0; j < n; ++j)
                if (!(mask & (1u << j)) && remaining[j] < remaining[i] - kBurstOrderSlack) plausible = false;
        }
        if (!plausible) continue;
        // The set's fruits burst one after another in the forecast's order. The rope swings after each
        // burst, unless the next one follows at once (it then swings once, from before the first to
        // after the second); after the last of all, the level is won and nothing can cut.
        std::vector<size_t> order;
        float firstOut = 1e9f;
        for (size_t i = 0; i < n; ++i) {
            if (mask & (1u << i))
                order.push_back(i);
            else
                firstOut = std::min(firstOut, remaining[i]);
        }
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return remaining[a] < remaining[b]; });
        TautRope was = rope, gone = rope;
        std::vector<FruitInfo> left = level.fruits;
        for (size_t k = 0; k < order.size(); ++k) {
            left[static_cast<size_t>(fruits[order[k]])].gone = true;
            gone.Release(fruits[order[k]], left);
            const float next = k + 1 < order.size() ? remaining[order[k + 1]] : firstOut;
            if (next - remaining[order[k]] < kHarmlessGap) continue;
            best = std::min(best, SwingClearance(was, gone, level));
            was = gone;
        }
    }
    return best;
}

}  // namespace

bool RoutePlanner::Wrapped(const FruitInfo& fruit, float arc) {
    // A fruit already squeezing has had its ring touched all round; any hold on it keeps it going.
    return fruit.squeezing ? arc > kSqueezingArc : arc >= RequiredArc(fruit);
}

float RoutePlanner::RequiredArc(const FruitInfo& fruit) {
    const float n = static_cast<float>(std::max(fruit.ringCount, 1));
    return std::max(kTwoPi * (static_cast<float>(fruit.needed) + 1.0f) / n, 0.8f * kTwoPi);
}

void RoutePlanner::Check(const LevelSnapshot& level, const TautRope& rope, Route& route,
                         const PlannerSettings& s) {
    route.valid = false;
    route.clearance = 1e9f;
    if (route.points.empty()) return;
    const float holdAt = level.maxRopeLength / std::max(level.strainFloor, 0.1f);
    TautRope model = rope;
    model.MoveEnd(route.points.front(), level.fruits);
    Forecast forecast(level);
    bool held = false, arcsChecked = false, arcsOk = true;
    float clearance = 1e9f;
    RouteRisk risk = RouteRisk::None;
    auto note = [&](float c, RouteRisk why) {
        if (c < clearance) {
            clearance = c;
            risk = why;
        }
    };
    auto checkArcs = [&] {
        arcsChecked = true;
        route.ropeAtWind = model.Length(level.fruits);
        for (int f : route.order)
            if (!Wrapped(level.fruits[static_cast<size_t>(f)], model.ArcOn(f))) arcsOk = false;
        // From here on every wrapped fruit squeezes, and they burst in some order.
        note(BurstSetsClearance(model, level, forecast), RouteRisk::Bursts);
    };
    for (size_t i = 1; i < route.points.size(); ++i) {
        const bool winding = route.along[i] > route.windFrom;
        if (winding && !arcsChecked) checkArcs();
        model.MoveEnd(route.points[i], level.fruits);
        const float length = model.Length(level.fruits);
        forecast.Advance(level, model, length,
                         (route.along[i] - route.along[i - 1]) / std::max(level.topSpeed, 0.1f));
        note(level.Clearance(route.points[i - 1], route.points[i]), RouteRisk::Walk);
        if (i % 2 == 0 || winding) note(model.Clearance(level), RouteRisk::Rope);
        if (!winding && length > holdAt * kHoldShare) held = true;
        // Before the winding a fruit squeezed early may burst on its own; after it, BurstSets.
        if (i % 10 == 0 && !winding)
            note(BurstClearance(model, level, forecast.Bursting(model, level)), RouteRisk::EarlyBurst);
    }
    if (!arcsChecked) checkArcs();
    route.risk = risk;
    route.clearance = clearance;
    route.held = held;
    route.arcsShort = !arcsOk;
    route.valid = !held && arcsOk && clearance >= s.safeClearance;
}

Route RoutePlanner::Plan(const LevelSnapshot& level, const TautRope& rope, Vector2 player,
                         const PlannerSettings& settings) {
    Planning planning(level, rope, player, settings);
    if (planning.todo().empty()) {
        // Everything left is wrapped: wind onto the fruit the rope ends on (or another it holds).
        int wind = -1;
        for (auto p = rope.pegs().rbegin(); p != rope.pegs().rend() && wind < 0; ++p)
            if (!level.fruits[static_cast<size_t>(p->fruit)].gone) wind = p->fruit;
        if (wind < 0) return Route{};
        planning.Wrap(wind);
        planning.SetTurns(wind, 0.0f);
    }
    planning.Prepare();
    planning.Search();
    // Every plan checked, so that a retry can take another than the one that lost.
    std::vector<Route> valid, others;
    const size_t skip = static_cast<size_t>(std::max(0, settings.skip));
    auto keep = [&](Route& r) {
        auto at = std::find_if(others.begin(), others.end(),
                               [&](const Route& o) { return o.clearance < r.clearance; });
        others.insert(at, std::move(r));
    };
    // The first valid plan is taken, unless the settings ask to pass over some.
    auto take = [&](Route& r) {
        if (!r.valid) return false;
        if (valid.size() < skip) {
            valid.push_back(std::move(r));
            return false;
        }
        return true;
    };
    for (const Candidate& c : planning.candidates()) {
        Route r = planning.Build(c);
        Check(level, rope, r, settings);
        // Arcs too short: more turns round the wrapped fruits, once or twice.
        for (int bump = 0; bump < 2 && r.arcsShort; ++bump) {
            TautRope model = rope;
            for (size_t i = 0; i < r.points.size() && r.along[i] <= r.windFrom; ++i)
                model.MoveEnd(r.points[i], level.fruits);
            bool shortArc = false;
            for (int f : r.order)
                if (!Wrapped(level.fruits[static_cast<size_t>(f)], model.ArcOn(f))) {
                    planning.BumpTurns(f, 0.25f);
                    shortArc = true;
                }
            if (!shortArc) break;
            r = planning.Build(c);
            Check(level, rope, r, settings);
        }
        if (take(r)) return r;
        keep(r);
    }
    // No plan keeps the rope clear when every fruit squeezes together (a burst fruit's loop would
    // swing the rope into a danger): squeeze the first few on their own, winding on the last of
    // them, and plan the rest once they are gone.
    const std::vector<Candidate> all = planning.candidates();
    for (size_t ci = 0; settings.inParts && ci < all.size() && static_cast<int>(ci) < kPhaseCandidates;
         ++ci) {
        for (size_t k = all[ci].nodes.size(); k-- > 1;) {
            Candidate part = all[ci];
            part.nodes.resize(k);
            part.extraTurns = 0.0f;
            Route r = planning.Build(part);
            Check(level, rope, r, settings);
            if (take(r)) return r;
            keep(r);
        }
    }
    // Fewer plans than asked to pass over: round the list again, valid plans first.
    const size_t n = valid.size() + others.size();
    if (n == 0) return Route{};
    const size_t k = skip % n;
    return k < valid.size() ? std::move(valid[k]) : std::move(others[k - valid.size()]);
}

}  // namespace pulpline::autopilot
