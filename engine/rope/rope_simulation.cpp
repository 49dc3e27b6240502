#include "engine/rope/rope_simulation.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/physics/broadphase_grid.h"
#include "engine/physics/shape_queries.h"
#include "engine/rope/collider_registry.h"

namespace pulpline {

namespace {

// The first element's rest length is kept within these shares of the spacing: a particle is added
// when it would grow past the upper one and removed below the lower one, so elements never get
// tiny and a change of length never moves more than one particle.
constexpr float kSplitShare = 1.5f;
constexpr float kMergeShare = 0.5f;
// Compliance is given per this much rope.
constexpr float kComplianceLength = 0.1f;
// Rope looked back along from the character when judging how far it may go (see ConstrainPinTarget).
constexpr float kAnchorLength = 0.3f;
// The hold aims this much above the strain floor: the rope's own motion during a step adds a little
// length the straight-line estimate does not see.
constexpr float kFloorAim = 1.015f;
// Extra reach of the collision candidate search, for motion the velocity does not predict.
constexpr float kCandidateSlack = 0.02f;
// Neighbouring elements share most candidates: they are searched for in runs of kQueryGroup with one
// grid query, as long as the run's search boxes fit in kGroupSpan (world units).
constexpr int kQueryGroup = 8;
constexpr float kGroupSpan = 3.0f;
// Room kept per element for collision candidates; a rope lying in a ring of fruit spheres has 1 to 3.
constexpr int kCandidatesPerElement = 4;
// Particles reserved beyond a length's worth: the spool element's remainder and a few tears.
constexpr int kReserveSlack = 8;
// Shapes within this of the character's end are kept for the strain floor's hold, at most
// kMaxEndShapes of them: more than a step's travel, and more than stand round one point of a level.
constexpr float kEndShapeReach = 0.5f;
constexpr int kMaxEndShapes = 16;
// Passes of the hold's push out of the shapes next to the end: two neighbouring ring spheres.
constexpr int kKeepOutPasses = 3;
// A particle this near a shape's surface (beyond its radius) lies on it.
constexpr float kTouchGap = 0.01f;
// Halvings of a blocked slide, down to 1/32 of it.
constexpr int kSlideHalvings = 5;

// sin(x) / x, with its limit at 0.
float Sinc(float x) { return std::fabs(x) < 1e-6f ? 1.0f : std::sin(x) / x; }

bool IsFinite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

RopeSimulation::RopeSimulation(const RopeSettings& settings) : settings_(settings) {
    endShapes_.reserve(kMaxEndShapes);
}

bool RopeSimulation::Build(Vector3 start, Vector3 end, float restLength) {
    if (!IsFinite(start) || !IsFinite(end) || !(restLength <= kMaxReserveLength)) {
        Log::Warning(
            "Rope: cannot lay a rope between points that are not finite or longer than the longest "
            "rope; the rope is left as it was.");
        return false;
    }
    restLength = std::max(restLength, settings_.spacing * kMergeShare);
    const Vector3 chord = end - start;
    const float gap = chord.magnitude();
    if (restLength <= gap * 1.0001f || gap < 1e-4f) {
        const Vector3 path[2] = {start, end};
        LayAlong(path, gap, restLength);
        return true;
    }
    // A flat arc on the floor plane, bulging to the side, whose length is the rest length:
    // the chord/arc ratio sinc(theta / 2) fixes the arc's angle theta.
    Vector3 side = Vector3::Cross(Vector3::up(), chord).normalized();
    if (side.sqrMagnitude() == 0.0f) side = Vector3::right();
    const float ratio = gap / restLength;
    float lo = 0.0f, hi = 1.9f * Mathf::PI;  // beyond this the arc would close on itself
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        (Sinc(mid * 0.5f) > ratio ? lo : hi) = mid;
    }
    const float theta = 0.5f * (lo + hi);
    const float radius = gap / (2.0f * std::sin(theta * 0.5f));
    const Vector3 u = chord / gap;
    const Vector3 centre = (start + end) * 0.5f - side * (radius * std::cos(theta * 0.5f));
    constexpr int kArcPoints = 65;
    Vector3 path[kArcPoints];
    for (int i = 0; i < kArcPoints; ++i) {
        const float phi = -theta * 0.5f + theta * static_cast<float>(i) / (kArcPoints - 1);
        path[i] = centre + side * (radius * std::cos(phi)) + u * (radius * std::sin(phi));
        // Heights follow the chord, so the arc stays on the floor between the pins.
        path[i].y = Mathf::LerpUnclamped(start.y, end.y, static_cast<float>(i) / (kArcPoints - 1));
    }
    path[0] = start;
    path[kArcPoints - 1] = end;
    float length = 0.0f;
    for (int i = 1; i < kArcPoints; ++i) length += Vector3::Distance(path[i - 1], path[i]);
    LayAlong(path, length, restLength);
    return true;
}

bool RopeSimulation::BuildAlongPath(std::span<const Vector3> path) {
    if (path.size() < 2) {
        Log::Warning(
            "Rope: a path needs at least two points to lay a rope along; the rope is left as it was.");
        return false;
    }
    if (!std::all_of(path.begin(), path.end(), IsFinite)) {
        Log::Warning(
            "Rope: cannot lay a rope along a path with points that are not finite; the rope is left as it "
            "was.");
        return false;
    }
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) length += Vector3::Distance(path[i - 1], path[i]);
    if (!(length <= kMaxReserveLength)) {
        Log::Warning("Rope: a path longer than the longest rope; the rope is left as it was.");
        return false;
    }
    LayAlong(path, length, std::max(length, settings_.spacing * kMergeShare));
    return true;
}

void RopeSimulation::LayAlong(std::span<const Vector3> path, float pathLength, float restLength) {
    const float spacing = settings_.spacing;
    const int count = std::max(1, static_cast<int>(std::lround(restLength / spacing)));
    // The first element takes the remainder, within [0.5, 1.5) of the spacing.
    const float first = restLength - static_cast<float>(count - 1) * spacing;

    x_.clear(), prev_.clear(), v_.clear(), invMass_.clear(), floorLoad_.clear();
    elements_.clear();
    torn_ = false;
    const float scale = restLength > 0.0f ? pathLength / restLength : 0.0f;
    const float lowest = settings_.floorHeight + settings_.particleRadius;
    size_t seg = 1;
    float segStart = 0.0f;
    for (int k = 0; k <= count; ++k) {
        const float s = (k == 0 ? 0.0f : first + static_cast<float>(k - 1) * spacing) * scale;
        // Walk the polyline to the segment holding arc length s.
        while (seg + 1 < path.size() && segStart + Vector3::Distance(path[seg - 1], path[seg]) < s) {
            segStart += Vector3::Distance(path[seg - 1], path[seg]);
            ++seg;
        }
        const float segLen = Vector3::Distance(path[seg - 1], path[seg]);
        const float t = segLen > 0.0f ? (s - segStart) / segLen : 0.0f;
        Vector3 p = Vector3::Lerp(path[seg - 1], path[seg], t);
        if (k > 0 && k < count) p.y = std::max(p.y, lowest);
        AddParticle(p, Vector3::zero(), 1.0f / settings_.particleMass);
    }
    x_.front() = path.front();
    x_.back() = path.back();
    prev_ = x_;
    for (int k = 0; k < count; ++k) elements_.push_back({k, k + 1, k == 0 ? first : spacing});
    restLength_ = restLength;
    endParticle_ = count;
    startTarget_ = startFrom_ = x_.front();
    endTarget_ = endFrom_ = x_.back();
    RefreshPinMasses();
    constraintsDirty_ = true;
}

void RopeSimulation::Reserve(int particles) {
    const size_t n = static_cast<size_t>(std::max(particles, 0));
    x_.reserve(n), prev_.reserve(n), v_.reserve(n), invMass_.reserve(n), floorLoad_.reserve(n);
    shapePush_.reserve(n);
    elements_.reserve(n), cA_.reserve(n), cB_.reserve(n), cRest_.reserve(n), cAlpha_.reserve(n);
    cLambda_.reserve(n), cStep_.reserve(n), cLinked_.reserve(n), cRows_.reserve(n);
    candStart_.reserve(n + 1), solveElements_.reserve(n), solveSpheres_.reserve(n * kCandidatesPerElement),
        solveShapes_.reserve(n * kCandidatesPerElement), cand_.reserve(n * kCandidatesPerElement);
    groupHits_.reserve(kQueryGroup * kCandidatesPerElement * 2);
    hitBlocks_.reserve(kQueryGroup * kCandidatesPerElement / 2);
}

void RopeSimulation::ReserveLength(float length) {
    if (!(length > 0.0f)) return;
    length = std::min(length, kMaxReserveLength);
    const float spacing = std::max(settings_.spacing, 1e-3f);
    Reserve(static_cast<int>(std::ceil(length / spacing)) + kReserveSlack);
}

int RopeSimulation::contactCapacity() const { return static_cast<int>(cand_.capacity()); }

void RopeSimulation::SetStartTarget(Vector3 p) {
    if (IsFinite(p)) {
        startTarget_ = p;
    } else if (!warnedTarget_) {
        warnedTarget_ = true;
        Log::Warning("Rope: a pin target that is not finite was ignored; the pin keeps its last target.");
    }
}

void RopeSimulation::SetEndTarget(Vector3 p) {
    if (IsFinite(p)) {
        endTarget_ = p;
    } else if (!warnedTarget_) {
        warnedTarget_ = true;
        Log::Warning("Rope: a pin target that is not finite was ignored; the pin keeps its last target.");
    }
}

void RopeSimulation::SetStartPinned(bool pinned) {
    startPinned_ = pinned;
    RefreshPinMasses();
}

void RopeSimulation::SetEndPinned(bool pinned) {
    endPinned_ = pinned;
    RefreshPinMasses();
}

void RopeSimulation::RefreshPinMasses() {
    if (x_.empty()) return;
    const float free = 1.0f / settings_.particleMass;
    invMass_[0] = startPinned_ ? 0.0f : free;
    if (endParticle_ != 0) invMass_[endParticle_] = endPinned_ ? 0.0f : free;
}

void RopeSimulation::AddParticle(Vector3 p, Vector3 v, float invMass) {
    x_.push_back(p), prev_.push_back(p), v_.push_back(v), invMass_.push_back(invMass),
        floorLoad_.push_back(0);
}

float RopeSimulation::CalculateLength() const {
    float length = 0.0f;
    for (const RopeElement& e : elements_) length += Vector3::Distance(x_[e.particle1], x_[e.particle2]);
    return length;
}

float RopeSimulation::strain() const { return restLength_ / CalculateLength(); }

Vector3 RopeSimulation::ConstrainPinTarget(Vector3 desired) const {
    if (!endPinned_ || torn_ || settings_.strainFloor <= 0.0f || elements_.empty() || !IsFinite(desired))
        return desired;
    const float maxLength = restLength_ / (settings_.strainFloor * kFloorAim);
    // The last few elements run straight from an anchor particle to the character once the rope is
    // tight; the character may take that straight part as long as the whole rope stays within
    // maxLength. Going further acts like walking into a wall round the anchor. Where the rope leaves
    // a fruit within those elements, the anchor is the particle it leaves from: the straight part
    // must not reach back round the fruit.
    int anchor = endParticle_;
    float tail = 0.0f;
    const int anchorElements = std::max(1, static_cast<int>(std::lround(kAnchorLength / settings_.spacing)));
    for (int e = static_cast<int>(elements_.size()) - 1, k = 0; e >= 0 && k < anchorElements; --e, ++k) {
        if (elements_[e].particle2 != anchor) break;
        tail += Vector3::Distance(x_[elements_[e].particle1], x_[anchor]);
        anchor = elements_[e].particle1;
        if (TouchesEndShape(x_[anchor])) break;
    }
    const float budget = maxLength - (CalculateLength() - tail);
    const Vector3 a = x_[anchor];
    const Vector3 d = desired - a;
    const float reach = d.magnitude();
    if (reach <= budget || reach < 1e-6f) return desired;
    const Vector3 end = x_[endParticle_];
    const float now = Vector3::Distance(end, a);
    // Where the character may stand: its straight part of the rope from the anchor, and its way there
    // from where it stands, clear of the shapes (a ring of fruit spheres has gaps between them).
    auto allowed = [&](Vector3 p) { return PathClear(a, p) && PathClear(end, p); };
    Vector3 held;
    if (budget >= now) {
        // Slides round the anchor, as along a wall; where sliding all the way would take the rope
        // through a shape, only as far as it stays clear.
        held = a + d * (budget / reach);
        held.y = desired.y;
        if (!allowed(held)) {
            float lo = 0.0f, hi = 1.0f;
            for (int i = 0; i < kSlideHalvings; ++i) {
                const float mid = 0.5f * (lo + hi);
                (allowed(Vector3::Lerp(end, held, mid)) ? lo : hi) = mid;
            }
            held = Vector3::Lerp(end, held, lo);
        }
    } else {
        // Already past the floor: the rope was shortened under the character, or has grown round a
        // fruit. Going on is refused, and the end is brought back along the rope itself, a little
        // per step: a straight line to the anchor may cut through the fruit the rope lies on.
        const float back = std::min(now - budget, kMaxPullBack);
        held = reach <= now - back && allowed(desired) ? desired : AlongRopeFromEnd(back);
        held.y = desired.y;
    }
    return KeepOutOfEndShapes(held);
}

bool RopeSimulation::TouchesEndShape(Vector3 p) const {
    const float reach = settings_.particleRadius + kTouchGap;
    for (const WorldShape& shape : endShapes_)
        if (ClosestSurfacePoint(shape, p).distance < reach) return true;
    return false;
}

bool RopeSimulation::PathClear(Vector3 from, Vector3 to) const {
    const Vector3 d = to - from;
    if (d.sqrMagnitude() < 1e-12f) return true;
    // The path as a capsule of the rope's radius. A shape it starts against only blocks it when the
    // path heads into the shape: shapes are convex, so a path leaving one never meets it again.
    WorldShape path;
    path.kind = ShapeKind::Capsule;
    path.segmentA = from;
    path.segmentB = to;
    path.radius = settings_.particleRadius;  // a thinner path would fit between two ring spheres
    for (const WorldShape& shape : endShapes_) {
        const SurfacePoint sp = ClosestSurfacePoint(shape, from);
        if (sp.distance - settings_.particleRadius < kTouchGap) {
            if (Vector3::Dot(sp.normal, d) < 0.0f) return false;
            continue;
        }
        Vector3 normal;
        float depth;
        if (ShapesPenetrate(path, shape, normal, depth)) return false;
    }
    return true;
}

Vector3 RopeSimulation::AlongRopeFromEnd(float distance) const {
    int p = endParticle_;
    for (int e = static_cast<int>(elements_.size()) - 1; e >= 0 && elements_[e].particle2 == p; --e) {
        const Vector3 from = x_[p], to = x_[elements_[e].particle1];
        const float length = Vector3::Distance(from, to);
        if (distance <= length) return length > 0.0f ? Vector3::Lerp(from, to, distance / length) : from;
        distance -= length;
        p = elements_[e].particle1;
    }
    return x_[p];
}

Vector3 RopeSimulation::KeepOutOfEndShapes(Vector3 p) const {
    const float radius = settings_.particleRadius;
    for (int pass = 0; pass < kKeepOutPasses; ++pass) {
        bool moved = false;
        for (const WorldShape& shape : endShapes_) {
            const SurfacePoint sp = ClosestSurfacePoint(shape, p);
            const float gap = sp.distance - radius;
            if (gap >= 0.0f) continue;
            // Out across the floor, at the character's own height; a shape right above or below
            // it is not one it can walk into.
            const Vector3 side{sp.normal.x, 0.0f, sp.normal.z};
            const float m2 = side.sqrMagnitude();
            if (m2 < 0.04f) continue;
            p += side * std::min(-gap / m2, 1.0f);
            moved = true;
        }
        if (!moved) break;
    }
    return p;
}

void RopeSimulation::ChangeLength(float length) {
    if (elements_.empty() || !std::isfinite(length)) return;
    const float spacing = settings_.spacing;
    length = std::max(length, spacing * kMergeShare);
    const float delta = length - restLength_;
    if (delta == 0.0f) return;
    elements_[0].restLength += delta;
    restLength_ = length;
    while (elements_[0].restLength > spacing * kSplitShare) {
        // A new particle between the spool and the old second particle, where the rope's rest length
        // puts it: the new spool element gets the remainder, the old one a full spacing.
        const RopeElement e = elements_[0];
        const float t = (e.restLength - spacing) / e.restLength;
        // It moves with the rope already flowing off the spool, not with the spool itself.
        InsertParticleAfterStart(Vector3::LerpUnclamped(x_[0], x_[e.particle2], t), v_[e.particle2]);
        const int next = elements_[0].particle2;  // shifted by the insertion
        elements_[0] = {0, 1, e.restLength - spacing};
        elements_.insert(elements_.begin() + 1, RopeElement{1, next, spacing});
    }
    while (elements_[0].restLength < spacing * kMergeShare && elements_.size() > 1) {
        const int q = elements_[0].particle2;
        if (elements_[1].particle1 != q || q == endParticle_) break;
        elements_[0] = {0, elements_[1].particle2, elements_[0].restLength + elements_[1].restLength};
        elements_.erase(elements_.begin() + 1);
        RemoveParticle(q);
    }
    if (elements_[0].restLength < spacing * 0.05f) {
        // Reeled in as far as it goes (only after a tear next to the spool).
        restLength_ += spacing * 0.05f - elements_[0].restLength;
        elements_[0].restLength = spacing * 0.05f;
    }
    constraintsDirty_ = true;
}

void RopeSimulation::InsertParticleAfterStart(Vector3 p, Vector3 v) {
    x_.insert(x_.begin() + 1, p);
    prev_.insert(prev_.begin() + 1, p);
    v_.insert(v_.begin() + 1, v);
    invMass_.insert(invMass_.begin() + 1, 1.0f / settings_.particleMass);
    floorLoad_.insert(floorLoad_.begin() + 1, 0.0f);
    for (RopeElement& e : elements_) {
        if (e.particle1 >= 1) ++e.particle1;
        if (e.particle2 >= 1) ++e.particle2;
    }
    if (endParticle_ >= 1) ++endParticle_;
}

void RopeSimulation::RemoveParticle(int index) {
    x_.erase(x_.begin() + index);
    prev_.erase(prev_.begin() + index);
    v_.erase(v_.begin() + index);
    invMass_.erase(invMass_.begin() + index);
    floorLoad_.erase(floorLoad_.begin() + index);
    for (RopeElement& e : elements_) {
        if (e.particle1 > index) --e.particle1;
        if (e.particle2 > index) --e.particle2;
    }
    if (endParticle_ > index) --endParticle_;
}

void RopeSimulation::Tear(int element) {
    const bool inRange = element >= 0 && element < static_cast<int>(elements_.size());
    PULPLINE_ASSERT(inRange, "Tear: no such element");
    if (!inRange) return;
    const int b = elements_[element].particle2;
    // The copy hangs free from the element's first particle, even when b is pinned.
    AddParticle(x_[b], v_[b], 1.0f / settings_.particleMass);
    prev_.back() = prev_[b];
    elements_[element].particle2 = particleCount() - 1;
    torn_ = true;
    constraintsDirty_ = true;
}

void RopeSimulation::RebuildConstraintsFromElements() {
    // Element order: the rope is one chain from the spool (or a few, once torn), so consecutive
    // elements that share a particle are the only ones coupled, and the coupled system of a chain is
    // tridiagonal.
    const size_t count = elements_.size();
    cA_.resize(count), cB_.resize(count), cRest_.resize(count), cAlpha_.resize(count), cLambda_.resize(count);
    cStep_.resize(count), cLinked_.resize(count), cRows_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const RopeElement& e = elements_[i];
        cA_[i] = e.particle1;
        cB_[i] = e.particle2;
        cRest_[i] = e.restLength;
        cAlpha_[i] = settings_.compliance * e.restLength / kComplianceLength;
        cLinked_[i] = i > 0 && elements_[i - 1].particle2 == e.particle1;
    }
    RefreshPinMasses();
    constraintsDirty_ = false;
}

void RopeSimulation::Step(float dt, const ColliderRegistry& registry, const BroadphaseGrid& grid,
                          int ropeIndex, std::vector<RopeContact>& contacts) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        if (!warnedStep_) {
            warnedStep_ = true;
            Log::Warning("Rope: a step that is negative or not finite was ignored.");
        }
        return;
    }
    if (x_.empty() || dt == 0.0f) return;
    if (constraintsDirty_) RebuildConstraintsFromElements();
    shapePush_.resize(x_.size());
    const int substeps = std::max(1, settings_.substeps);
    const int iterations = std::max(1, settings_.iterations);
    const float h = dt / static_cast<float>(substeps);
    const float invH = 1.0f / h;
    const float keep = std::max(0.0f, 1.0f - settings_.damping * h);
    const float fall = settings_.gravity * h;
    const int n = particleCount();
    Vector3* x = x_.data();
    Vector3* prev = prev_.data();
    Vector3* v = v_.data();
    const float* w = invMass_.data();
    float* load = floorLoad_.data();
    Vector3* push = shapePush_.data();

    PrepareConstraints(invH * invH);
    FindCandidates(dt, registry, grid);
    for (int s = 0; s < substeps; ++s) {
        const float f = static_cast<float>(s + 1) / static_cast<float>(substeps);
        for (int p = 0; p < n; ++p) {
            prev[p] = x[p];
            load[p] = 0.0f;
            push[p] = Vector3::zero();
            if (w[p] == 0.0f) continue;
            v[p].y += fall;
            v[p] *= keep;
            x[p] += v[p] * h;
        }
        // Pins travel in a straight line over the substeps instead of jumping at the first one.
        if (startPinned_) x[0] = Vector3::LerpUnclamped(startFrom_, startTarget_, f);
        if (endPinned_) x[endParticle_] = Vector3::LerpUnclamped(endFrom_, endTarget_, f);
        std::fill(cLambda_.begin(), cLambda_.end(), 0.0f);
        for (int it = 0; it < iterations; ++it) {
            SolveDistances();
            SolveColliders(registry);
            if (it + 1 < iterations) SolveFloor();  // the last iteration's is the first thing EndSubstep does
        }
        EndSubstep(h);
    }
    startFrom_ = startTarget_;
    endFrom_ = endTarget_;
    GatherContacts(registry, ropeIndex, contacts);
    GatherEndShapes(registry, grid);
}

void RopeSimulation::GatherEndShapes(const ColliderRegistry& registry, const BroadphaseGrid& grid) {
    endShapes_.clear();
    if (!endPinned_) return;
    const float reach = settings_.particleRadius + kEndShapeReach;
    const Vector3 r{reach, reach, reach};
    const Vector3 end = x_[endParticle_];
    const std::uint32_t mask = settings_.collisionMask;
    grid.Query({end - r, end + r}, [&](int id) {
        const ColliderHandle* h = registry.handle(id);
        if (!h || !h->alive || h->isTrigger || !(mask >> (h->layer & 31) & 1u)) return;
        if (static_cast<int>(endShapes_.size()) < kMaxEndShapes) endShapes_.push_back(h->shape);
    });
}

namespace {
float NearestOnSegment(Vector3 a, Vector3 ab, float ab2, Vector3 c) {
    return ab2 > 1e-12f ? Mathf::Clamp01(Vector3::Dot(c - a, ab) / ab2) : 0.0f;
}
float NearestOnSegment(const WorldShape& shape, Vector3 a, Vector3 ab, float ab2) {
    float t = 0.5f;
    for (int i = 0; i < 3; ++i) {
        const SurfacePoint sp = ClosestSurfacePoint(shape, a + ab * t);
        const float next = NearestOnSegment(a, ab, ab2, sp.distance < 0.0f ? a + ab * t : sp.point);
        if (std::fabs(next - t) < 1e-3f) return next;
        t = next;
    }
    return t;
}

using LaneMask = int __attribute__((vector_size(16)));

// Bit i set for lane i true.
unsigned LaneBits(LaneMask m) { return (m[0] & 1u) | (m[1] & 2u) | (m[2] & 4u) | (m[3] & 8u); }

}  // namespace

void RopeSimulation::FillHitBlocks() {
    constexpr float inf = Mathf::Infinity;
    hitBlocks_.clear();
    for (size_t i = 0; i < groupHits_.size(); ++i) {
        const int lane = static_cast<int>(i % 4);
        if (lane == 0) {
            HitBlock& empty = hitBlocks_.emplace_back();
            empty.minX = empty.minY = empty.minZ = Lanes{inf, inf, inf, inf};
            empty.maxX = empty.maxY = empty.maxZ = Lanes{-inf, -inf, -inf, -inf};
        }
        HitBlock& b = hitBlocks_.back();
        const Hit& h = groupHits_[i];
        b.minX[lane] = h.bounds.min.x, b.minY[lane] = h.bounds.min.y, b.minZ[lane] = h.bounds.min.z;
        b.maxX[lane] = h.bounds.max.x, b.maxY[lane] = h.bounds.max.y, b.maxZ[lane] = h.bounds.max.z;
        b.x[lane] = h.center.x, b.y[lane] = h.center.y, b.z[lane] = h.center.z;
        b.radius[lane] = h.radius;
        b.sphere[lane] = h.kind == ShapeKind::Sphere ? 1.0f : 0.0f;
    }
}

void RopeSimulation::FindCandidates(float dt, const ColliderRegistry& registry, const BroadphaseGrid& grid) {
    const int count = static_cast<int>(cA_.size());
    candStart_.resize(count + 1);
    cand_.clear();
    solveElements_.clear();
    solveSpheres_.clear();
    solveShapes_.clear();
    candStart_[0] = 0;
    const float pinTravel =
        std::max(Vector3::Distance(startFrom_, startTarget_), Vector3::Distance(endFrom_, endTarget_));
    const float margin = settings_.contactMargin;
    const float base = settings_.particleRadius + margin + pinTravel + kCandidateSlack;
    const std::uint32_t mask = settings_.collisionMask;
    // A query finds each collider at most once, so the grid's count bounds a run's hits: sized to it,
    // a running level never grows them.
    const size_t most = static_cast<size_t>(grid.itemCount());
    if (groupHits_.capacity() < most) groupHits_.reserve(most);
    if (hitBlocks_.capacity() < (most + 3) / 4) hitBlocks_.reserve((most + 3) / 4);
    // What a run needs of each handle found, copied once: the handles themselves are large and far
    // apart in memory.
    auto gather = [&](const Bounds& box) {
        grid.Query(box, [&](int id) {
            const ColliderHandle* h = registry.handle(id);
            if (!h || !h->alive || !(mask >> (h->layer & 31) & 1u)) return;
            Hit& hit = groupHits_.emplace_back();
            hit.bounds = h->bounds;
            hit.center = h->shape.center;
            hit.radius = h->shape.radius;
            hit.id = id;
            hit.kind = h->shape.kind;
            hit.trigger = h->isTrigger;
        });
    };
    const Vector3* x = x_.data();
    const Vector3* v = v_.data();
    const float* w = invMass_.data();
    auto grow = [](Bounds& b, Vector3 p, float r) {
        b.min = {std::min(b.min.x, p.x - r), std::min(b.min.y, p.y - r), std::min(b.min.z, p.z - r)};
        b.max = {std::max(b.max.x, p.x + r), std::max(b.max.y, p.y + r), std::max(b.max.z, p.z + r)};
    };
    Bounds boxes[kQueryGroup];
    float reaches[kQueryGroup];  // of the element: its faster end's
    int lastParticle = -1;       // the last element's second particle, and its reach
    float lastReach = 0.0f;
    for (int first = 0; first < count; first += kQueryGroup) {
        const int run = std::min(kQueryGroup, count - first);
        Bounds all;
        for (int k = 0; k < run; ++k) {
            const int e = first + k;
            const int a = cA_[e], b = cB_[e];
            // Along a chain an element's first particle is the last one's second: its root is known.
            const float ra = a == lastParticle ? lastReach : base + v[a].magnitude() * dt;
            const float rb = base + v[b].magnitude() * dt;
            lastParticle = b, lastReach = rb;
            reaches[k] = std::max(ra, rb);
            const Vector3 r{ra, ra, ra};
            boxes[k] = {x[a] - r, x[a] + r};
            grow(boxes[k], x[b], rb);
            if (k == 0) {
                all = boxes[0];
            } else {
                grow(all, boxes[k].min, 0.0f);
                grow(all, boxes[k].max, 0.0f);
            }
        }
        // One query for the run when its elements lie close together, as they do on a rope; a run
        // spread far apart (a torn end, a fast whip) is queried element by element.
        const Vector3 span = all.max - all.min;
        const bool together = std::max({span.x, span.y, span.z}) < kGroupSpan;
        groupHits_.clear();
        if (together) gather(all);
        for (int k = 0; k < run; ++k) {
            const int e = first + k;
            if (!together) {
                groupHits_.clear();
                gather(boxes[k]);
            }
            if (k == 0 || !together) FillHitBlocks();
            // Its solve list is written as its candidates are found, and taken back if it has none.
            const size_t spheresBegin = solveSpheres_.size(), shapesBegin = solveShapes_.size();
            const int ea = cA_[e], eb = cB_[e];
            const Vector3 a = x[ea], ab = x[eb] - a;
            const float ab2 = ab.sqrMagnitude();
            const float reach = reaches[k];
            const float inv = ab2 > 1e-12f ? 1.0f / ab2 : 0.0f;
            const Bounds& box = boxes[k];
            for (size_t block = 0; block < hitBlocks_.size(); ++block) {
                // A shape is kept when its bounds overlap the element's box, and a sphere only when it
                // is within reach of the segment itself (most in the box are not). A sphere within
                // reach only by the contact margin is reported but not solved.
                const HitBlock& hb = hitBlocks_[block];
                const LaneMask overlaps = (hb.minX <= box.max.x) & (hb.maxX >= box.min.x) &
                                          (hb.minY <= box.max.y) & (hb.maxY >= box.min.y) &
                                          (hb.minZ <= box.max.z) & (hb.maxZ >= box.min.z);
                const Lanes px = hb.x - a.x, py = hb.y - a.y, pz = hb.z - a.z;
                Lanes t = (px * ab.x + py * ab.y + pz * ab.z) * inv;
                t = t < 0.0f ? 0.0f : t;
                t = 1.0f < t ? 1.0f : t;
                const Lanes dx = (a.x + ab.x * t) - hb.x, dy = (a.y + ab.y * t) - hb.y,
                            dz = (a.z + ab.z * t) - hb.z;
                const Lanes d2 = dx * dx + dy * dy + dz * dz;
                const Lanes far = hb.radius + reach, solveFar = far - margin;
                const LaneMask sphere = hb.sphere > 0.0f;
                unsigned kept = LaneBits(overlaps & (~sphere | (d2 < far * far)));
                const unsigned solved = LaneBits(~sphere | (d2 < solveFar * solveFar));
                for (; kept != 0; kept &= kept - 1) {
                    const int lane = std::countr_zero(kept);
                    const Hit& hit = groupHits_[block * 4 + static_cast<size_t>(lane)];
                    const bool pushes = !hit.trigger && (solved >> lane & 1u);
                    Candidate& c = cand_.emplace_back();
                    c.center = hit.center;
                    c.radius = hit.radius;
                    c.reach = hit.radius + settings_.particleRadius;
                    c.collider = hit.id;
                    c.kind = hit.kind;
                    if (!pushes) continue;
                    if (hit.kind == ShapeKind::Sphere)
                        solveSpheres_.push_back({hit.center.x, hit.center.y, hit.center.z, c.reach});
                    else
                        solveShapes_.push_back(hit.id);
                }
            }
            candStart_[e + 1] = static_cast<int>(cand_.size());
            const bool solid = solveSpheres_.size() > spheresBegin || solveShapes_.size() > shapesBegin;
            if (solid && (w[ea] != 0.0f || w[eb] != 0.0f)) {
                SolveElement& s = solveElements_.emplace_back();
                s.a = ea, s.b = eb;
                s.wa = w[ea], s.wb = w[eb];
                s.spheresBegin = static_cast<int>(spheresBegin);
                s.spheresEnd = static_cast<int>(solveSpheres_.size());
                s.shapesBegin = static_cast<int>(shapesBegin);
                s.shapesEnd = static_cast<int>(solveShapes_.size());
            } else {
                solveSpheres_.resize(spheresBegin);
                solveShapes_.resize(shapesBegin);
            }
        }
    }
}

void RopeSimulation::PrepareConstraints(float invH2) {
    const size_t count = cA_.size();
    const float* w = invMass_.data();
    const float keepShare = 1.0f - Mathf::Clamp01(settings_.maxCompression);
    for (size_t k = 0; k < count; ++k) {
        ElementStep& c = cStep_[k];
        c.rest = cRest_[k];
        c.rest2 = c.rest * c.rest;
        c.limit = c.rest * keepShare;
        c.limit2 = c.limit * c.limit;
        c.alphaH = cAlpha_[k] * invH2;
        c.diag = w[cA_[k]] + w[cB_[k]] + c.alphaH;
        c.coupling = cLinked_[k] ? -w[cA_[k]] : 0.0f;
    }
}

void RopeSimulation::SolveDistances() {
    // One XPBD iteration of all elements at once: the linearised system (J W J^T + alpha / h^2)
    // dLambda = -C - alpha / h^2 lambda is tridiagonal along a chain and is solved exactly (Thomas'
    // algorithm), so a pull at one end reaches the other within the iteration instead of creeping one
    // element per sweep. A rope hardly pushes: a slack element (down to the compression limit) takes
    // no part and couples nothing, which also splits the system where the rope lies slack.
    // Written on plain floats: this is the rope's innermost loop.
    const int count = static_cast<int>(cA_.size());
    if (count == 0) return;
    Vector3* x = x_.data();
    const float* w = invMass_.data();
    const int* ca = cA_.data();
    const int* cb = cB_.data();
    const ElementStep* step = cStep_.data();
    float* lambda = cLambda_.data();
    Row* rows = cRows_.data();

    // Each element's direction, value and coupling to the one before it. An element is eliminated
    // once its coupling to the next is known, one element behind; the one waiting is kept in
    // registers.
    int waitMode = 0;
    float waitRhs = 0.0f, waitDiag = 1.0f, waitOff = 0.0f;
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    float upPrev = 0.0f, dPrev = 0.0f;
    for (int k = 0; k <= count; ++k) {
        int mode = 0;
        float rhs = 0.0f, off = 0.0f, nx = 0.0f, ny = 0.0f, nz = 0.0f, diag = 1.0f;
        if (k < count) {
            const Vector3 xi = x[ca[k]], xj = x[cb[k]];
            const float dx = xj.x - xi.x, dy = xj.y - xi.y, dz = xj.z - xi.z;
            const float len2 = dx * dx + dy * dy + dz * dz;
            const ElementStep& c = step[k];
            const bool stretched = len2 > c.rest2;
            diag = c.diag;
            if ((stretched || len2 < c.limit2) && len2 > 1e-18f && diag > 0.0f) {
                const float len = std::sqrt(len2);
                const float inv = 1.0f / len;
                nx = dx * inv, ny = dy * inv, nz = dz * inv;
                mode = stretched ? 1 : 2;
                rhs = (stretched ? c.rest : c.limit) - len - c.alphaH * lambda[k];
                off = c.coupling * (wx * nx + wy * ny + wz * nz);  // 0 when the one waiting is slack
            }
        }
        if (k > 0) {
            Row& r = rows[k - 1];
            r.nx = wx, r.ny = wy, r.nz = wz;
            r.mode = waitMode;
            if (waitMode == 0) {
                r.up = r.dp = upPrev = dPrev = 0.0f;
            } else {
                const float inv = 1.0f / (waitDiag - waitOff * upPrev);
                r.up = upPrev = off * inv;
                r.dp = dPrev = (waitRhs - waitOff * dPrev) * inv;
            }
        }
        waitMode = mode;
        waitRhs = rhs;
        waitDiag = diag;
        waitOff = off;
        wx = nx, wy = ny, wz = nz;
    }

    // Back substitution, applying each element's correction as it is found. An element may only pull
    // (or, compressed past its limit, only push): a sign change is clamped away.
    float dNext = 0.0f;
    for (int k = count - 1; k >= 0; --k) {
        const Row& r = rows[k];
        if (r.mode == 0) {
            dNext = 0.0f;
            continue;
        }
        const float dLambda = r.dp - r.up * dNext;
        dNext = dLambda;
        const float before = lambda[k];
        const float after = r.mode == 1 ? std::min(before + dLambda, 0.0f) : std::max(before + dLambda, 0.0f);
        lambda[k] = after;
        const float applied = after - before;
        const int i = ca[k], j = cb[k];
        const float si = w[i] * applied, sj = w[j] * applied;
        x[i].x -= r.nx * si, x[i].y -= r.ny * si, x[i].z -= r.nz * si;
        x[j].x += r.nx * sj, x[j].y += r.ny * sj, x[j].z += r.nz * sj;
    }
}

namespace {

// Moves a capsule's ends so that its point at t moves by depth along n: each end by its share of
// the segment and of the inverse mass.
[[gnu::always_inline]] inline void PushOut(Vector3& a, Vector3& b, Vector3& pushA, Vector3& pushB, float wa,
                                           float wb, float t, Vector3 n, float depth) {
    const float sa = (1.0f - t) * wa, sb = t * wb;
    const float sum = (1.0f - t) * sa + t * sb;
    if (sum <= 0.0f) return;
    const Vector3 da = n * (sa * depth / sum), db = n * (sb * depth / sum);
    a += da, b += db;
    pushA += da, pushB += db;
}

}  // namespace

void RopeSimulation::SolveColliders(const ColliderRegistry& registry) {
    const float radius = settings_.particleRadius;
    Vector3* x = x_.data();
    const SolveSphere* spheres = solveSpheres_.data();
    Vector3* push = shapePush_.data();
    // Each element is a capsule of the rope's radius. Its nearest point to a shape is pushed out in
    // full (shapes do not move for the rope), moving each end by its share of the segment and of the
    // inverse mass: a long or stretched element cannot slip between two spheres its ends stand
    // either side of. Written on plain floats: it runs for every element near a shape, every
    // iteration.
    for (const SolveElement& se : solveElements_) {
        Vector3& a = x[se.a];
        Vector3& b = x[se.b];
        Vector3& pushA = push[se.a];
        Vector3& pushB = push[se.b];
        const float wa = se.wa, wb = se.wb;
        Vector3 ab = b - a;
        float ab2 = ab.sqrMagnitude();
        for (int k = se.spheresBegin; k < se.spheresEnd; ++k) {
            const SolveSphere c = spheres[k];
            // Rejected without a division or a root: the centre's distance from the segment's line
            // is |p x ab| / |ab|, compared squared and times ab2.
            const float px = c.x - a.x, py = c.y - a.y, pz = c.z - a.z;
            const float along = px * ab.x + py * ab.y + pz * ab.z;
            const float reach2 = c.reach * c.reach;
            float t;
            if (along <= 0.0f) {
                if (px * px + py * py + pz * pz >= reach2) continue;
                t = 0.0f;
            } else if (along >= ab2) {
                const float qx = px - ab.x, qy = py - ab.y, qz = pz - ab.z;
                if (qx * qx + qy * qy + qz * qz >= reach2) continue;
                t = 1.0f;
            } else {
                const float cx = py * ab.z - pz * ab.y, cy = pz * ab.x - px * ab.z,
                            cz = px * ab.y - py * ab.x;
                if (cx * cx + cy * cy + cz * cz >= reach2 * ab2) continue;
                t = along / ab2;
            }
            const float dx = ab.x * t - px, dy = ab.y * t - py, dz = ab.z * t - pz;
            const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (len >= c.reach) continue;
            if (len > 1e-7f) {
                // Out along d = len * n by depth: each end by d * (its share * depth / (len * sum)),
                // one division for both. A push waits on the one before it, so its chain is kept short.
                const float sa = (1.0f - t) * wa, sb = t * wb;
                const float sum = (1.0f - t) * sa + t * sb;
                if (sum <= 0.0f) continue;
                const float f = (c.reach - len) / (len * sum);
                const Vector3 d{dx, dy, dz};
                const Vector3 da = d * (sa * f), db = d * (sb * f);
                a += da, b += db;
                pushA += da, pushB += db;
            } else {
                PushOut(a, b, pushA, pushB, wa, wb, t, Vector3::up(), c.reach - len);
            }
            ab = b - a;
            ab2 = ab.sqrMagnitude();
        }
        for (int k = se.shapesBegin; k < se.shapesEnd; ++k) {
            const WorldShape& shape = registry.handle(solveShapes_[static_cast<size_t>(k)])->shape;
            const Vector3 ab = b - a;
            const float t = NearestOnSegment(shape, a, ab, ab.sqrMagnitude());
            const SurfacePoint sp = ClosestSurfacePoint(shape, a + ab * t);
            const float depth = radius - sp.distance;
            if (depth > 0.0f) PushOut(a, b, pushA, pushB, wa, wb, t, sp.normal, depth);
        }
    }
}

void RopeSimulation::SolveFloor() {
    const float lowest = settings_.floorHeight + settings_.particleRadius;
    const int n = particleCount();
    Vector3* x = x_.data();
    const float* w = invMass_.data();
    float* load = floorLoad_.data();
    for (int p = 0; p < n; ++p) {
        const float below = lowest - x[p].y;
        if (below <= 0.0f || w[p] == 0.0f) continue;
        load[p] += below;
        x[p].y = lowest;
    }
}

void RopeSimulation::EndSubstep(float h) {
    // The last iteration's floor push (as SolveFloor), then floor friction. The load is capped at the
    // particle's own weight: a ring pressing the rope down must not glue it to the floor, or the rope
    // cannot slide round the ring as it tightens. Then the velocities. A shape's push moves a particle out
    // without throwing it: of the velocity the push gave, only what stops the particle going further in is
    // kept, so a rope laid against a shape stays against it instead of bouncing off.
    const float weight = std::fabs(settings_.gravity) * h * h;
    const float mu = settings_.floorFriction;
    const float invH = 1.0f / h;
    const int n = particleCount();
    Vector3* x = x_.data();
    Vector3* v = v_.data();
    const Vector3* prev = prev_.data();
    const Vector3* push = shapePush_.data();
    const float* w = invMass_.data();
    float* load = floorLoad_.data();
    const float lowest = settings_.floorHeight + settings_.particleRadius;
    for (int p = 0; p < n; ++p) {
        if (w[p] == 0.0f) {
            v[p] = (x[p] - prev[p]) * invH;  // a pin: neither the floor nor a shape moves it
            continue;
        }
        const float below = lowest - x[p].y;
        if (below > 0.0f) {
            load[p] += below;
            x[p].y = lowest;
        }
        if (load[p] > 0.0f) {
            const float limit = mu * std::min(load[p], weight);
            const float dx = x[p].x - prev[p].x, dz = x[p].z - prev[p].z;
            const float slide2 = dx * dx + dz * dz;
            if (slide2 <= limit * limit) {
                x[p].x = prev[p].x;
                x[p].z = prev[p].z;
            } else {
                const float k = limit / std::sqrt(slide2);
                x[p].x -= dx * k;
                x[p].z -= dz * k;
            }
        }
        v[p] = (x[p] - prev[p]) * invH;
        const float pushed2 = push[p].sqrMagnitude();
        if (pushed2 == 0.0f) continue;
        // With n = push / |push| and out = v.n: v loses n * (out - max(0, out - |push| / h)), which
        // is push / h while out > |push| / h and n * out otherwise; no root needed.
        const float vp = Vector3::Dot(v[p], push[p]);
        v[p] -= push[p] * (vp > pushed2 * invH ? invH : vp / pushed2);
    }
}

void RopeSimulation::GatherContacts(const ColliderRegistry& registry, int ropeIndex,
                                    std::vector<RopeContact>& out) const {
    const float radius = settings_.particleRadius;
    const float margin = settings_.contactMargin;
    const int count = static_cast<int>(cA_.size());
    for (int e = 0; e < count; ++e) {
        if (candStart_[e] == candStart_[e + 1]) continue;
        const int i = cA_[e], j = cB_[e];
        const Vector3 a = x_[i], ab = x_[j] - a;
        const float ab2 = ab.sqrMagnitude();
        const float inv = ab2 > 1e-12f ? 1.0f / ab2 : 0.0f;
        const bool nextHasEnd =
            e + 1 < count && cLinked_[e + 1];  // it reports contacts at the shared particle
        for (int k = candStart_[e]; k < candStart_[e + 1]; ++k) {
            const Candidate& cand = cand_[k];
            SurfacePoint sp;
            float t;
            if (cand.kind == ShapeKind::Sphere) {
                t = std::min(std::max(Vector3::Dot(cand.center - a, ab) * inv, 0.0f), 1.0f);
                const Vector3 q = a + ab * t;
                const Vector3 d = q - cand.center;
                const float d2 = d.sqrMagnitude();
                const float far = cand.reach + margin;
                if (d2 >= far * far) continue;
                const float len = std::sqrt(d2);
                sp.normal = len > 1e-7f ? d * (1.0f / len) : Vector3::up();
                sp.distance = len - cand.radius;
                sp.point = cand.center + sp.normal * cand.radius;
            } else {
                const WorldShape& shape = registry.handle(cand.collider)->shape;
                t = NearestOnSegment(shape, a, ab, ab2);
                sp = ClosestSurfacePoint(shape, a + ab * t);
            }
            if (nextHasEnd && t >= 1.0f) continue;
            const float gap = sp.distance - radius;
            if (gap >= margin) continue;
            RopeContact& c = out.emplace_back();
            c.rope = ropeIndex;
            c.particle = t < 0.5f ? i : j;
            c.collider = cand.collider;
            c.distance = gap;
            c.normal = sp.normal;
            c.pointOnCollider = sp.point;
            c.pointOnParticle = a + ab * t - sp.normal * radius;
        }
    }
}

}  // namespace pulpline
