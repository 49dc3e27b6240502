/*
 * Keeps a tight string between two points and round the rings in its way as one end moves or a
 * ring changes size. Solve finds tangent points and arcs for the present pegs and drops unwound
 * ones; Catch inserts one bare peg, which has no tangent points until Solve runs again, so MoveEnd
 * and Release alternate the two. Pegs name fruits by index, so each call needs the same list in
 * the same order.
 */
#include "game/autopilot/taut_rope.h"

#include <algorithm>
#include <cmath>

namespace pulpline::autopilot {

namespace {

constexpr int kMaxSolvePasses = 8;
constexpr float kCatchDepth = 1e-3f;  // a straight part this far inside a ring catches on it

}  // namespace

void TautRope::Reset(Vector2 start, Vector2 end) {
    start_ = start;
    end_ = end;
    pegs_.clear();
    scaledFruit_ = -1;
    radiusScale_ = 1.0f;
}

Circle TautRope::CircleOf(const RopePeg& p, const std::vector<FruitInfo>& fruits) const {
    Circle c = fruits[static_cast<size_t>(p.fruit)].contact;
    if (p.fruit == scaledFruit_) c.radius *= radiusScale_;
    return c;
}

bool TautRope::Solve(const std::vector<FruitInfo>& fruits) {
    // Copied before the first pass, so a failure in a later pass also brings back pegs released
    // earlier in this call.
    saved_ = pegs_;
    for (int pass = 0; pass < kMaxSolvePasses; ++pass) {
        const size_t n = pegs_.size();
        bool ok = true;
        for (size_t i = 0; i <= n && ok; ++i) {
            const Circle from = i == 0 ? Circle{start_, 0.0f} : CircleOf(pegs_[i - 1], fruits);
            const int fromSide = i == 0 ? 1 : pegs_[i - 1].side;
            const Circle to = i == n ? Circle{end_, 0.0f} : CircleOf(pegs_[i], fruits);
            const int toSide = i == n ? 1 : pegs_[i].side;
            Vector2 leave, arrive;
            ok = Tangent(from, fromSide, to, toSide, leave, arrive);
            if (!ok) break;
            if (i > 0) pegs_[i - 1].leave = leave;
            if (i < n) pegs_[i].arrive = arrive;
        }
        if (!ok) {
            pegs_ = saved_;
            return false;
        }
        // Arcs, kept as running angles near their last value; a peg whose arc is below zero lets go.
        int released = -1;
        for (size_t i = 0; i < n; ++i) {
            RopePeg& p = pegs_[i];
            const Vector2 c = CircleOf(p, fruits).center;
            const float g =
                WrapTwoPi(static_cast<float>(p.side) * (AngleOf(p.leave - c) - AngleOf(p.arrive - c)));
            // Since g lacks whole turns, the turn count nearest the old arc is added. Old 6.2 and
            // g 0.1 give 6.38, a turn completed; old 0.05 and g 6.2 give -0.08, an unwound peg.
            // This works while an arc changes by less than half a turn between solves.
            p.arc = g + kTwoPi * std::round((p.arc - g) / kTwoPi);
            if (p.arc < 0.0f && released < 0) released = static_cast<int>(i);
        }
        if (released < 0) return true;
        // One peg goes per pass, because its removal moves the neighbours' tangents and may bring
        // their arcs back above zero.
        pegs_.erase(pegs_.begin() + released);
    }
    return true;
}

bool TautRope::Catch(const std::vector<FruitInfo>& fruits) {
    const int segments = segmentCount();
    for (int s = 0; s < segments; ++s) {
        Vector2 a, b;
        Segment(s, a, b);
        const int fa = s > 0 ? pegs_[static_cast<size_t>(s - 1)].fruit : -1;
        const int fb = s < segments - 1 ? pegs_[static_cast<size_t>(s)].fruit : -1;
        const Vector2 ab = b - a;
        const float len2 = ab.sqrMagnitude();
        if (len2 < 1e-8f) continue;
        int best = -1;
        float bestT = 2.0f;
        for (size_t f = 0; f < fruits.size(); ++f) {
            const FruitInfo& fruit = fruits[f];
            // The line already touches the rings at its own ends, and rounding could make it catch
            // there again.
            if (fruit.gone || static_cast<int>(f) == fa || static_cast<int>(f) == fb) continue;
            Circle c = fruit.contact;
            if (static_cast<int>(f) == scaledFruit_) c.radius *= radiusScale_;
            const float t = Vector2::Dot(c.center - a, ab) / len2;
            if (t <= 0.0f || t >= 1.0f) continue;
            if (Vector2::Distance(a + ab * t, c.center) >= c.radius - kCatchDepth) continue;
            if (t < bestT) {
                bestT = t;
                best = static_cast<int>(f);
            }
        }
        if (best < 0) continue;
        RopePeg p;
        p.fruit = best;
        // The side is judged after the step, so the line must not have passed the centre yet: with
        // ab (1, 0) and the centre 0.2 to its left, Cross is 0.2 and the side +1.
        p.side = Cross(ab, fruits[static_cast<size_t>(best)].contact.center - a) > 0.0f ? 1 : -1;
        p.arc = 0.0f;
        pegs_.insert(pegs_.begin() + s, p);
        return true;
    }
    return false;
}

void TautRope::MoveEnd(Vector2 end, const std::vector<FruitInfo>& fruits, float step) {
    const Vector2 from = end_;
    const float distance = Vector2::Distance(from, end);
    const int steps = std::max(1, static_cast<int>(std::ceil(distance / std::max(step, 1e-3f))));
    for (int i = 1; i <= steps; ++i) {
        const Vector2 previous = end_;
        end_ = from + (end - from) * (static_cast<float>(i) / static_cast<float>(steps));
        if (!Solve(fruits)) {
            // The end waits at its last solvable point. Later steps are still measured from the
            // original start, so it picks up again once the path leaves the ring.
            end_ = previous;
            continue;
        }
        // Each catch bends the rope, which may press it onto another ring; the limit bounds the
        // work per step.
        for (int k = 0; k < 4 && Catch(fruits); ++k) Solve(fruits);
    }
}

void TautRope::Release(int fruit, const std::vector<FruitInfo>& fruits) {
    // One fruit can hold several pegs. Unless it is flagged gone or scaled to zero, the Catch
    // below may take it up again.
    std::erase_if(pegs_, [fruit](const RopePeg& p) { return p.fruit == fruit; });
    Solve(fruits);
    for (int k = 0; k < 4 && Catch(fruits); ++k) Solve(fruits);
}

void TautRope::SetRadiusScale(int fruit, float scale, const std::vector<FruitInfo>& fruits) {
    // Only one fruit is scaled at a time; naming another returns the former to full size.
    scaledFruit_ = fruit;
    radiusScale_ = scale;
    if (scale <= 0.0f) {
        Release(fruit, fruits);
        return;
    }
    Solve(fruits);
}

float TautRope::ArcOn(int fruit) const {
    float arc = 0.0f;
    for (const RopePeg& p : pegs_)
        if (p.fruit == fruit) arc += p.arc;
    return arc;
}

float TautRope::Length(const std::vector<FruitInfo>& fruits) const {
    float length = 0.0f;
    for (int s = 0; s < segmentCount(); ++s) {
        Vector2 a, b;
        Segment(s, a, b);
        length += Vector2::Distance(a, b);
    }
    for (const RopePeg& p : pegs_) length += p.arc * CircleOf(p, fruits).radius;
    return length;
}

void TautRope::Segment(int i, Vector2& a, Vector2& b) const {
    const int n = static_cast<int>(pegs_.size());
    a = i == 0 ? start_ : pegs_[static_cast<size_t>(i - 1)].leave;
    b = i == n ? end_ : pegs_[static_cast<size_t>(i)].arrive;
}

void TautRope::Polyline(const std::vector<FruitInfo>& fruits, std::vector<Vector2>& out, float step) const {
    out.clear();
    out.push_back(start_);
    for (const RopePeg& p : pegs_) {
        const Circle c = CircleOf(p, fruits);
        const float from = AngleOf(p.arrive - c.center);
        // An arc of 7.0 becomes 0.72 and still ends at the leave point; with radius 1 and step 0.3
        // that makes three pieces.
        const float arc = p.arc >= kTwoPi ? std::fmod(p.arc, kTwoPi) : p.arc;
        const int n = std::max(1, static_cast<int>(std::ceil(arc * c.radius / step)));
        out.push_back(p.arrive);
        for (int i = 1; i <= n; ++i)
            out.push_back(c.center + FromAngle(from + static_cast<float>(p.side) * arc *
                                                          static_cast<float>(i) / static_cast<float>(n)) *
                                         c.radius);
    }
    out.push_back(end_);
}

float TautRope::Clearance(const LevelSnapshot& level) const {
    float best = 1e9f;
    for (int s = 0; s < segmentCount(); ++s) {
        Vector2 a, b;
        Segment(s, a, b);
        best = std::min(best, level.Clearance(a, b));
    }
    for (const RopePeg& p : pegs_) {
        const Circle c = CircleOf(p, level.fruits);
        // Takes the whole ring, not just the touched arc, so the room may be understated but not
        // overstated.
        for (const DangerZone& z : level.zones) best = std::min(best, z.zone.Distance(c.center) - c.radius);
    }
    return std::max(best, 0.0f);
}

}  // namespace pulpline::autopilot
