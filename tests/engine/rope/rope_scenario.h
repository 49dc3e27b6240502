// The fruit-wrapping situation measured in ROPE.md, on the pure-data rope: a spool at (0, 0.05, -4),
// a ring of 12 spheres (radius 0.12 on a circle of radius 0.6, centres at 0.15) round the origin, and
// a character that walks round the ring and then away, with the game's rest-length rule applied every
// 60 Hz frame while it walks. Checks run after every 0.02 s fixed step.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "engine/physics/shape_queries.h"
#include "engine/rope/rope_solver.h"

namespace pulpline::test {

struct WrapRun {
    float speed = 3.0f;       // units/s, walking and pulling away
    float walkRadius = 1.0f;  // of the character's circle round the ring
    float turns = 1.25f;
    float awaySeconds = 1.5f;    // pulling away after the wrap, rest length held
    float maxRest = 100.0f;      // the game's maxRopeLength
    float shrinkSeconds = 0.0f;  // > 0: the ring's holder scales 1 -> 0.6 over this time while pulling away
    float ringAngle = 0.0f;      // radians the ring's spheres are turned round its centre
};

struct WrapStats {
    int steps = 0;
    int maxTouched = 0;  // distinct ring spheres at distance < 0.01 in one step
    int touchedAtEnd = 0;
    int passThroughs = 0;  // element-steps with a segment inside a sphere
    float minStrain = 1e9f;
    float minStrainAway = 1e9f;  // while pulling away
    float maxSpeed = 0.0f;       // of free particles, per fixed step
    float minFreeHeight = 1e9f;  // lowest free particle centre
    bool finite = true;
    float touchRadiusAtEnd = 0.0f;  // mean distance from the ring's centre of touching particles
    // The game's record of the fruit: ring spheres touched since the rope last touched none.
    int touchedListAtEnd = 0;
    int maxTouchedList = 0;
    float capReachedAt = -1.0f;  // turns walked when the rest length first reached maxRest; -1: never
    // The character's end of the rope: its least gap to a ring sphere's surface, and its least
    // distance from the ring's centre on the floor plane.
    float minCharacterGap = 1e9f;
    float minCharacterRadius = 1e9f;
    float maxCharacterJump = 0.0f;  // largest move of the character in one step beyond where it walked
    int insideRing = 0;             // particle-steps with a free particle inside the ring's circle
};

class WrapScenario {
  public:
    static constexpr float kRingRadius = 0.6f, kSphereRadius = 0.12f, kSphereHeight = 0.15f;
    static constexpr float kStep = 0.02f, kFrame = 1.0f / 60.0f;
    static constexpr int kSpheres = 12;

    ColliderRegistry registry;
    RopeSolver solver{registry};
    RopeSimulation rope;
    int ring[kSpheres];
    float holderScale = 1.0f;
    Vector3 spool{0.0f, 0.05f, -4.0f};
    Vector3 character;

    explicit WrapScenario(const RopeSettings& settings = {}) : rope(settings) {
        for (int& r : ring) r = registry.Add(WorldShape::Sphere({}, kSphereRadius), 3);
        SetHolderScale(1.0f);
    }

    void SetHolderScale(float s) {
        holderScale = s;
        for (int i = 0; i < kSpheres; ++i) {
            const float a = ringAngle_ + static_cast<float>(i) * 2.0f * Mathf::PI / kSpheres;
            const Vector3 local{kRingRadius * std::cos(a), kSphereHeight, kRingRadius * std::sin(a)};
            registry.SetShape(ring[i], WorldShape::Sphere(local * s, kSphereRadius * s));
        }
    }

    // Walks the run; onStep is called after every fixed step.
    WrapStats Run(const WrapRun& run, const std::function<void(WrapScenario&)>& onStep = {}) {
        ringAngle_ = run.ringAngle;
        SetHolderScale(holderScale);
        character = {0.0f, 0.05f, -run.walkRadius};
        rope.Build(spool, character, Vector3::Distance(spool, character));
        solver.Add(rope);
        WrapStats st;
        std::vector<Vector3> last(rope.positions().begin(), rope.positions().end());
        const float walkLength = run.turns * 2.0f * Mathf::PI * run.walkRadius;
        float walked = 0.0f, angle = -Mathf::PI / 2.0f, away = 0.0f;
        Vector3 awayDir;
        double frameTime = 0.0, fixedTime = 0.0;
        for (int frame = 1; away < run.awaySeconds; ++frame) {
            frameTime = frame * static_cast<double>(kFrame);
            const bool walking = walked < walkLength;
            while (fixedTime + kStep <= frameTime + 1e-9) {
                fixedTime += kStep;
                Vector3 desired;
                if (walked < walkLength) {
                    walked += run.speed * kStep;
                    angle += run.speed * kStep / run.walkRadius;
                    desired = {run.walkRadius * std::cos(angle), 0.05f, run.walkRadius * std::sin(angle)};
                } else {
                    // Straight out from the ring where the character is: held back by the rope, it
                    // may be far behind the walk.
                    if (away == 0.0f) awayDir = Vector3{character.x, 0.0f, character.z}.normalized();
                    away += kStep;
                    desired = character + awayDir * (run.speed * kStep);
                    if (run.shrinkSeconds > 0.0f)
                        SetHolderScale(std::max(0.6f, 1.0f - 0.4f * away / run.shrinkSeconds));
                }
                // The player's part of the strain floor: go only where the rope allows.
                const Vector3 before = character;
                character = rope.ConstrainPinTarget(desired);
                st.maxCharacterJump =
                    std::max(st.maxCharacterJump, Vector3::Distance(before, character) - run.speed * kStep);
                rope.SetEndTarget(character);
                solver.Step(kStep);
                Measure(st, last, walked >= walkLength);
                if (st.capReachedAt < 0.0f && rope.restLength() >= run.maxRest - 1e-4f)
                    st.capReachedAt = walked / (2.0f * Mathf::PI * run.walkRadius);
                if (onStep) onStep(*this);
            }
            if (walking) {
                // The game's rule: rest length follows the actual length at 1 per second, within limits.
                const float current = rope.CalculateLength(), rest = rope.restLength();
                const float next =
                    std::clamp(rest + (current - rest) * std::min(1.0f, kFrame), 1.0f, run.maxRest);
                rope.ChangeLength(next);
            }
        }
        return st;
    }

    // Distinct ring spheres touched (distance below 0.01) in the last step.
    int Touched() const {
        std::set<int> touched;
        for (const RopeContact& c : solver.contacts())
            if (c.distance < 0.01f && IsRing(c.collider)) touched.insert(c.collider);
        return static_cast<int>(touched.size());
    }
    bool IsRing(int collider) const {
        return std::find(std::begin(ring), std::end(ring), collider) != std::end(ring);
    }

    // Element segments reaching inside a ring sphere: the rope passing through the ring.
    int PassThroughs() const {
        int count = 0;
        const auto x = rope.positions();
        for (int r : ring) {
            const WorldShape& s = registry.handle(r)->shape;
            for (const RopeElement& e : rope.elements()) {
                float u, v;
                ClosestSegmentParameters(x[e.particle1], x[e.particle2], s.center, s.center, u, v);
                if (Vector3::Distance(Vector3::LerpUnclamped(x[e.particle1], x[e.particle2], u), s.center) <
                    s.radius)
                    ++count;
            }
        }
        return count;
    }

  private:
    void Measure(WrapStats& st, std::vector<Vector3>& last, bool pullingAway) {
        ++st.steps;
        const auto x = rope.positions();
        if (last.size() != x.size()) last.assign(x.begin(), x.end());  // paid out: no speed this step
        for (int p = 0; p < static_cast<int>(x.size()); ++p) {
            st.finite = st.finite && std::isfinite(x[p].x) && std::isfinite(x[p].y) && std::isfinite(x[p].z);
            if (p == 0 || p == rope.endParticle()) continue;
            st.maxSpeed = std::max(st.maxSpeed, Vector3::Distance(x[p], last[p]) / kStep);
            st.minFreeHeight = std::min(st.minFreeHeight, x[p].y);
        }
        last.assign(x.begin(), x.end());
        const float strain = rope.strain();
        st.minStrain = std::min(st.minStrain, strain);
        if (pullingAway) st.minStrainAway = std::min(st.minStrainAway, strain);
        st.touchedAtEnd = Touched();
        st.maxTouched = std::max(st.maxTouched, st.touchedAtEnd);
        st.passThroughs += PassThroughs();
        float sum = 0.0f;
        int n = 0;
        for (const RopeContact& c : solver.contacts())
            if (c.distance < 0.01f && IsRing(c.collider)) {
                const Vector3 p = x[c.particle];
                sum += std::sqrt(p.x * p.x + p.z * p.z);
                ++n;
            }
        st.touchRadiusAtEnd = n ? sum / static_cast<float>(n) : 0.0f;

        bool any = false;
        for (const RopeContact& c : solver.contacts())
            if (c.distance < 0.01f && IsRing(c.collider)) {
                touchedList_.insert(c.collider);
                any = true;
            }
        if (!any) touchedList_.clear();
        st.touchedListAtEnd = static_cast<int>(touchedList_.size());
        st.maxTouchedList = std::max(st.maxTouchedList, st.touchedListAtEnd);

        const Vector3 end = x[rope.endParticle()];
        st.minCharacterRadius = std::min(st.minCharacterRadius, std::sqrt(end.x * end.x + end.z * end.z));
        const float inner = (kRingRadius - kSphereRadius) * holderScale;
        for (int p = 1; p < static_cast<int>(x.size()); ++p)
            if (p != rope.endParticle() && std::sqrt(x[p].x * x[p].x + x[p].z * x[p].z) < inner)
                ++st.insideRing;
        for (int r : ring) {
            const WorldShape& s = registry.handle(r)->shape;
            st.minCharacterGap = std::min(st.minCharacterGap, Vector3::Distance(end, s.center) - s.radius);
        }
    }

    float ringAngle_ = 0.0f;
    std::set<int> touchedList_;
};

}  // namespace pulpline::test
