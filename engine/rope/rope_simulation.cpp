#include "engine/rope/rope_simulation.h"

#include <algorithm>
#include <cmath>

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
// Elements looked back from the character when judging how far it may go (see ConstrainPinTarget).
constexpr int kAnchorElements = 6;
// The hold aims this much above the strain floor: the rope's own motion during a step adds a little
// length the straight-line estimate does not see.
constexpr float kFloorAim = 1.01f;
// Extra reach of the collision candidate search, for motion the velocity does not predict.
constexpr float kCandidateSlack = 0.02f;
// Neighbouring particles share most candidates: they are searched for in runs of kQueryGroup with one
// grid query, as long as the run's search boxes fit in kGroupSpan (world units).
constexpr int kQueryGroup = 4;
constexpr float kGroupSpan = 1.0f;
// Room kept per particle for collision candidates; a rope lying in a ring of fruit spheres has 1 to 3.
constexpr int kCandidatesPerParticle = 4;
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
    batchStart_.reserve(9);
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
    elements_.reserve(n), cA_.reserve(n), cB_.reserve(n), cRest_.reserve(n), cAlpha_.reserve(n);
    cLambda_.reserve(n), cAlphaH_.reserve(n), cInvW_.reserve(n), usedBatches_.reserve(n);
    elementBatch_.reserve(n);
    candStart_.reserve(n + 1), candParticles_.reserve(n), cand_.reserve(n * kCandidatesPerParticle);
    groupHits_.reserve(kQueryGroup * kCandidatesPerParticle * 4);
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
    for (int e = static_cast<int>(elements_.size()) - 1, k = 0; e >= 0 && k < kAnchorElements; --e, ++k) {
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
    path.radius = std::max(0.0f, settings_.particleRadius - kTouchGap);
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
    if (element < 0 || element >= static_cast<int>(elements_.size())) return;
    const int b = elements_[element].particle2;
    // The copy hangs free from the element's first particle, even when b is pinned.
    AddParticle(x_[b], v_[b], 1.0f / settings_.particleMass);
    prev_.back() = prev_[b];
    elements_[element].particle2 = particleCount() - 1;
    torn_ = true;
    constraintsDirty_ = true;
}

void RopeSimulation::RebuildConstraintsFromElements() {
    // Greedy colouring: each element takes the first batch in which neither of its particles is used
    // yet. A chain gets two batches, its even and its odd elements: red-black order.
    constexpr int kMaxBatches = 8;
    const size_t count = elements_.size();
    // Resized, not assigned: past the reserve a vector then grows by doubling, not to the exact size
    // in every step that pays out a particle.
    usedBatches_.resize(x_.size());
    std::fill(usedBatches_.begin(), usedBatches_.end(), 0);
    elementBatch_.resize(count);
    int cursor[kMaxBatches + 1] = {};
    for (size_t i = 0; i < count; ++i) {
        const RopeElement& e = elements_[i];
        const unsigned used = usedBatches_[e.particle1] | usedBatches_[e.particle2];
        int batch = 0;
        while (batch < kMaxBatches - 1 && (used & (1u << batch))) ++batch;
        usedBatches_[e.particle1] |= static_cast<unsigned char>(1u << batch);
        usedBatches_[e.particle2] |= static_cast<unsigned char>(1u << batch);
        elementBatch_[i] = batch;
        ++cursor[batch + 1];
    }
    for (int b = 0; b < kMaxBatches; ++b) cursor[b + 1] += cursor[b];
    batchStart_.assign(cursor, cursor + kMaxBatches + 1);
    // Element order is kept inside a batch.
    cA_.resize(count), cB_.resize(count), cRest_.resize(count), cAlpha_.resize(count), cLambda_.resize(count);
    cAlphaH_.resize(count), cInvW_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const int slot = cursor[elementBatch_[i]]++;
        cA_[slot] = elements_[i].particle1;
        cB_[slot] = elements_[i].particle2;
        cRest_[slot] = elements_[i].restLength;
        cAlpha_[slot] = settings_.compliance * elements_[i].restLength / kComplianceLength;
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
    const int substeps = std::max(1, settings_.substeps);
    const int iterations = std::max(1, settings_.iterations);
    const float h = dt / static_cast<float>(substeps);
    const float invH2 = 1.0f / (h * h);
    const float keep = std::max(0.0f, 1.0f - settings_.damping * h);
    const int batches = static_cast<int>(batchStart_.size()) - 1;
    const int n = particleCount();

    PrepareConstraints(invH2);
    FindCandidates(dt, registry, grid);
    for (int s = 0; s < substeps; ++s) {
        const float f = static_cast<float>(s + 1) / static_cast<float>(substeps);
        for (int p = 0; p < n; ++p) {
            prev_[p] = x_[p];
            if (invMass_[p] == 0.0f) continue;
            v_[p].y += settings_.gravity * h;
            v_[p] *= keep;
            x_[p] += v_[p] * h;
        }
        // Pins travel in a straight line over the substeps instead of jumping at the first one.
        if (startPinned_) x_[0] = Vector3::LerpUnclamped(startFrom_, startTarget_, f);
        if (endPinned_) x_[endParticle_] = Vector3::LerpUnclamped(endFrom_, endTarget_, f);
        std::fill(floorLoad_.begin(), floorLoad_.end(), 0.0f);
        std::fill(cLambda_.begin(), cLambda_.end(), 0.0f);
        for (int it = 0; it < iterations; ++it) {
            for (int b = 0; b < batches; ++b) SolveDistances(batchStart_[b], batchStart_[b + 1]);
            SolveColliders(registry);
            SolveFloor();
        }
        ApplyFloorFriction(h);
        const float invH = 1.0f / h;
        for (int p = 0; p < n; ++p) v_[p] = (x_[p] - prev_[p]) * invH;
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

void RopeSimulation::FindCandidates(float dt, const ColliderRegistry& registry, const BroadphaseGrid& grid) {
    const int n = particleCount();
    candStart_.resize(n + 1);
    cand_.clear();
    candParticles_.clear();
    candStart_[0] = 0;
    const float pinTravel =
        std::max(Vector3::Distance(startFrom_, startTarget_), Vector3::Distance(endFrom_, endTarget_));
    const float base = settings_.particleRadius + settings_.contactMargin + pinTravel + kCandidateSlack;
    const std::uint32_t mask = settings_.collisionMask;
    auto gather = [&](const Bounds& box) {
        grid.Query(box, [&](int id) {
            const ColliderHandle* h = registry.handle(id);
            if (h && h->alive && (mask >> (h->layer & 31) & 1u)) groupHits_.push_back(id);
        });
    };
    Bounds boxes[kQueryGroup];
    for (int first = 0; first < n; first += kQueryGroup) {
        const int count = std::min(kQueryGroup, n - first);
        Bounds all;
        for (int k = 0; k < count; ++k) {
            const int p = first + k;
            const float reach = base + v_[p].magnitude() * dt;
            const Vector3 r{reach, reach, reach};
            boxes[k] = {x_[p] - r, x_[p] + r};
            all =
                k == 0
                    ? boxes[0]
                    : Bounds{Vector3{std::min(all.min.x, boxes[k].min.x), std::min(all.min.y, boxes[k].min.y),
                                     std::min(all.min.z, boxes[k].min.z)},
                             Vector3{std::max(all.max.x, boxes[k].max.x), std::max(all.max.y, boxes[k].max.y),
                                     std::max(all.max.z, boxes[k].max.z)}};
        }
        // One query for the run when its particles lie close together, as they do on a rope; a run
        // spread far apart (a torn end, a fast whip) is queried particle by particle.
        const Vector3 span = all.max - all.min;
        const bool together = std::max({span.x, span.y, span.z}) < kGroupSpan;
        groupHits_.clear();
        if (together) gather(all);
        for (int k = 0; k < count; ++k) {
            const int p = first + k;
            if (!together) {
                groupHits_.clear();
                gather(boxes[k]);
            }
            bool solid = false;
            for (int id : groupHits_) {
                const ColliderHandle* h = registry.handle(id);
                if (together && !h->bounds.Overlaps(boxes[k])) continue;
                Candidate& c = cand_.emplace_back();
                c.center = h->shape.center;
                c.radius = h->shape.radius;
                c.collider = id;
                c.sphere = h->shape.kind == ShapeKind::Sphere;
                c.trigger = h->isTrigger;
                solid = solid || !c.trigger;
            }
            candStart_[p + 1] = static_cast<int>(cand_.size());
            if (solid && invMass_[p] != 0.0f) candParticles_.push_back(p);
        }
    }
}

void RopeSimulation::PrepareConstraints(float invH2) {
    const size_t count = cA_.size();
    for (size_t k = 0; k < count; ++k) {
        const float alpha = cAlpha_[k] * invH2;
        const float w = invMass_[cA_[k]] + invMass_[cB_[k]] + alpha;
        cAlphaH_[k] = alpha;
        cInvW_[k] = w > 0.0f ? 1.0f / w : 0.0f;
    }
}

void RopeSimulation::SolveDistances(int begin, int end) {
    const float keepShare = 1.0f - Mathf::Clamp01(settings_.maxCompression);
    Vector3* x = x_.data();
    for (int k = begin; k < end; ++k) {
        const float invW = cInvW_[k];
        if (invW == 0.0f) continue;
        const int i = cA_[k], j = cB_[k];
        const Vector3 d = x[j] - x[i];
        const float len2 = d.sqrMagnitude();
        if (len2 < 1e-18f) continue;
        const float len = std::sqrt(len2);
        // A rope hardly pushes: a slack element may shorten to the compression limit untouched, or
        // rope fed from the spool would buckle up off the floor. Slack and taut elements alternate
        // unpredictably along a rope, so both sides are computed and one is picked, without a branch;
        // an untouched element then gets a zero correction.
        const float stretch = len - cRest_[k];
        const float slack = std::min(0.0f, len - cRest_[k] * keepShare);
        const float c = stretch < 0.0f ? slack : stretch;
        const float dLambda = (-c - cAlphaH_[k] * cLambda_[k]) * invW;
        cLambda_[k] += dLambda;
        const Vector3 corr = d * (dLambda / len);
        x[i] -= corr * invMass_[i];
        x[j] += corr * invMass_[j];
    }
}

namespace {

// Whether a particle at squared distance d2 from a sphere's centre is clearly farther than reach from
// its surface (reach: the particle's radius, plus a margin when gathering contacts). Only a clear miss
// is skipped: anything near the boundary goes through the exact test, so results do not depend on it.
bool ClearlyBeyond(float d2, float sphereRadius, float reach) {
    const float r = sphereRadius + reach;
    return d2 > r * r * 1.0001f + 1e-8f;
}

}  // namespace

void RopeSimulation::SolveColliders(const ColliderRegistry& registry) {
    const float radius = settings_.particleRadius;
    for (int p : candParticles_) {
        for (int k = candStart_[p]; k < candStart_[p + 1]; ++k) {
            const Candidate& c = cand_[k];
            if (c.trigger) continue;
            if (c.sphere && ClearlyBeyond((x_[p] - c.center).sqrMagnitude(), c.radius, radius)) continue;
            const SurfacePoint sp = ClosestSurfacePoint(registry.handle(c.collider)->shape, x_[p]);
            const float gap = sp.distance - radius;
            // Shapes are pushed out of in full: they do not move for the rope.
            if (gap < 0.0f) x_[p] -= sp.normal * gap;
        }
    }
}

void RopeSimulation::SolveFloor() {
    const float lowest = settings_.floorHeight + settings_.particleRadius;
    const int n = particleCount();
    for (int p = 0; p < n; ++p) {
        if (invMass_[p] == 0.0f || x_[p].y >= lowest) continue;
        floorLoad_[p] += lowest - x_[p].y;
        x_[p].y = lowest;
    }
}

void RopeSimulation::ApplyFloorFriction(float h) {
    // The load is capped at the particle's own weight: a ring pressing the rope down must not glue it
    // to the floor, or the rope cannot slide round the ring as it tightens.
    const float weight = std::fabs(settings_.gravity) * h * h;
    const float mu = settings_.floorFriction;
    const int n = particleCount();
    for (int p = 0; p < n; ++p) {
        if (floorLoad_[p] <= 0.0f || invMass_[p] == 0.0f) continue;
        const float limit = mu * std::min(floorLoad_[p], weight);
        const float dx = x_[p].x - prev_[p].x, dz = x_[p].z - prev_[p].z;
        const float slide = std::sqrt(dx * dx + dz * dz);
        if (slide <= limit) {
            x_[p].x = prev_[p].x;
            x_[p].z = prev_[p].z;
        } else {
            const float k = limit / slide;
            x_[p].x -= dx * k;
            x_[p].z -= dz * k;
        }
    }
}

void RopeSimulation::GatherContacts(const ColliderRegistry& registry, int ropeIndex,
                                    std::vector<RopeContact>& out) const {
    const float radius = settings_.particleRadius;
    const float margin = settings_.contactMargin;
    const int n = particleCount();
    for (int p = 0; p < n; ++p) {
        for (int k = candStart_[p]; k < candStart_[p + 1]; ++k) {
            const Candidate& cand = cand_[k];
            if (cand.sphere &&
                ClearlyBeyond((x_[p] - cand.center).sqrMagnitude(), cand.radius, radius + margin))
                continue;
            const int id = cand.collider;
            const SurfacePoint sp = ClosestSurfacePoint(registry.handle(id)->shape, x_[p]);
            const float gap = sp.distance - radius;
            if (gap >= margin) continue;
            RopeContact c;
            c.rope = ropeIndex;
            c.particle = p;
            c.collider = id;
            c.distance = gap;
            c.normal = sp.normal;
            c.pointOnCollider = sp.point;
            c.pointOnParticle = x_[p] - sp.normal * radius;
            out.push_back(c);
        }
    }
}

}  // namespace pulpline
