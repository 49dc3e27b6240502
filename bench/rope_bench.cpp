// Cost of the game's rope step, ours against Bullet's soft-body rope on the same scene and the same
// motion. The scene is level-sized: 10 fruit rings (12 spheres of radius 0.12 on a circle of radius
// 0.6) round the spool and 10 boxes between the rings on their far side.
//
// The run is the game's: the rope starts 5 units long, coiled by the spool; the character walks round
// one ring after the other (1.4 to 1.8 turns each, the next ring the other way round, at 3 units/s),
// and in every step the rest length follows the actual length by the game's rule (at 1 per second,
// within 1 and the level's maximum, 40), so the rope pays out from 5 to 40 units. Past the cap it
// stretches until the strain floor holds the character; from then on the character pulls straight
// away from its ring for 2 s, held at the floor. Ours runs its strain floor itself (the Rope
// component holds the character's transform back); Bullet, which has none, is given the positions
// our character was held to, so both ropes go through the same motion. Bullet pays out the same way:
// its spool link takes the rest-length change, and a new spool node is appended once it is 1.5
// spacings long (it cannot reel in past one element).
//
// `/N`: timing starts in the step in which the rope is first as long as N of Bullet's particles
// (6.35 and 25.55 units) and runs to the end; the steps before are run untimed. One iteration is one such
// run; its time is reported per step. Bullet runs at its cheapest setting without tunnelling
// (`BulletRopeStep`, 4 substeps x 4 iterations) and at 16 substeps x 2 iterations (`BulletRopeStepClean`),
// the first setting that kept it out of the rings when the rope was not paid out; both with margin 0.05, SDF
// voxel 0.1, kKHR 0.5 and a box for the floor. Paid out and stretched by the rule, Bullet's rope
// still slips into the rings near the character at every setting tried (up to 32 x 2, 16 x 8, and
// margins 0.06 and 0.07): its links stretch past a sphere's width and only its nodes collide.
//
// Counters, per step over the timed steps:
//   allocs            heap allocations (global operator new, and Bullet's own allocator)
//   contacts          ours: contacts in the solver's event; Bullet: soft-body rigid + soft contacts
//   particles         particles of the rope, on average
//   steps             timed steps (bench/callgrind.sh divides instructions by it)
// and over them, in all:
//   deepPenetrations  particle-steps in which a particle, or the segment to the next one, reaches
//                     deeper than half the rope radius (0.03 of 0.06) into a sphere or a box
//   insideRing        particle-steps with a particle inside a ring's circle: it slipped through
//   worstStretch      longest element's length over its rest length
//   floorStretch      while our rope is held at the floor: the longest element's stretch over the
//                     whole rope's (1: evenly stretched)
//
// RopePayOut pays our rope out at the spool from 5 to 100 units (the longest a level allows) at
// 3 units/s while the character walks the rings: allocs per step over the whole pay-out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/shape_queries.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_cursor.h"
#include "engine/rope/rope_solver.h"
#include "engine/scene/runtime.h"

#if PULPLINE_HAS_BULLET
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#endif

namespace pulpline {
namespace {

// ---- the scene, shared by both engines -----------------------------------------------------------

constexpr int kRings = 10;
constexpr int kSpheres = 12;
constexpr float kSphereRadius = 0.12f;
constexpr float kRingRadius = 0.6f;
constexpr float kSphereHeight = 0.15f;
constexpr float kRingCircle = 3.25f;  // holders round the spool; neighbours' walks meet between them
constexpr float kBoxCircle = 4.2f;    // boxes between the rings' outer sides
constexpr Vector3 kBoxSize{0.4f, 0.3f, 0.4f};
constexpr float kWalkRadius = 1.0f;  // of the character's circle round a ring
constexpr float kSpeed = 3.0f;       // units/s
constexpr float kStep = 0.02f;
constexpr float kPinHeight = 0.06f;  // a particle's height lying on the floor
// Bullet's rope: its nodes are all that collide, so only this close a spacing keeps a stretched link
// narrower than a ring sphere. Its mass per unit is ours.
constexpr float kSpacing = 0.05f;
constexpr float kParticleMass = 0.01f;
constexpr Vector3 kSpool{0.0f, kPinHeight, 0.0f};

// The game's rules for the rope (the player controller's rest-length rule, the level's cap).
constexpr float kStartLength = 5.0f;
constexpr float kMaxRope = 40.0f;
constexpr float kMinRope = 1.0f;
constexpr float kStretchSpeed = 1.0f;
constexpr float kPullSeconds = 2.0f;
constexpr float kPayOutTo = 100.0f;

// Measures, the same for both ropes.
constexpr float kRopeRadius = 0.06f;
constexpr float kDeep = 0.5f * kRopeRadius;
constexpr float kInsideTolerance = 0.01f;
constexpr float kFloorBand = 0.01f;  // strain within this of our floor counts as held at it

float RingAngle(int k) { return 2.0f * Mathf::PI * static_cast<float>(k) / kRings; }
Vector3 RingCentre(int k) {
    return {kRingCircle * std::cos(RingAngle(k)), 0.0f, kRingCircle * std::sin(RingAngle(k))};
}
Vector3 SphereLocal(int i) {
    const float a = 2.0f * Mathf::PI * static_cast<float>(i) / kSpheres;
    return {kRingRadius * std::cos(a), kSphereHeight, kRingRadius * std::sin(a)};
}
float BoxAngle(int k) { return RingAngle(k) + Mathf::PI / kRings; }
Vector3 BoxCentre(int k) {
    return {kBoxCircle * std::cos(BoxAngle(k)), kBoxSize.y * 0.5f, kBoxCircle * std::sin(BoxAngle(k))};
}
// Turned to face the spool.
Quaternion BoxRotation(int k) { return Quaternion::AngleAxis(-BoxAngle(k) * Mathf::Rad2Deg, Vector3::up()); }

float FlatAngle(Vector3 v) { return std::atan2(v.z, v.x); }

// The character's walk: from the point of ring 0's circle nearest the spool, round each ring in turn
// to the point where its circle meets the next ring's, at least one full turn, each ring the other
// way round from the one before (so the character goes straight on where two circles meet).
class WalkPath {
  public:
    WalkPath() {
        float sense = 1.0f;
        for (int k = 0; k < kRings; ++k) {
            const Vector3 c = RingCentre(k);
            Leg leg;
            leg.centre = c;
            leg.sense = sense;
            leg.from = k == 0 ? FlatAngle(kSpool - c) : FlatAngle(RingCentre(k - 1) - c);
            const float to = FlatAngle(k + 1 < kRings ? RingCentre(k + 1) - c : c);
            float turn = std::fmod(sense * (to - leg.from), 2.0f * Mathf::PI);
            if (turn < 0.0f) turn += 2.0f * Mathf::PI;
            leg.turn = turn + 2.0f * Mathf::PI;
            legs_.push_back(leg);
            length_ += leg.turn * kWalkRadius;
            sense = -sense;
        }
    }
    float length() const { return length_; }
    // The point walked to after s units, and the centre of the ring it goes round.
    Vector3 At(float s, Vector3* centre = nullptr) const {
        for (const Leg& leg : legs_) {
            const float legLength = leg.turn * kWalkRadius;
            if (s <= legLength || &leg == &legs_.back()) {
                if (centre) *centre = leg.centre;
                const float a = leg.from + leg.sense * std::min(s, legLength) / kWalkRadius;
                return {leg.centre.x + kWalkRadius * std::cos(a), kPinHeight,
                        leg.centre.z + kWalkRadius * std::sin(a)};
            }
            s -= legLength;
        }
        return {};
    }

  private:
    struct Leg {
        Vector3 centre;
        float from = 0.0f, turn = 0.0f, sense = 1.0f;
    };
    std::vector<Leg> legs_;
    float length_ = 0.0f;
};

// Where both ropes start: a flat spiral out from the spool, arms at least 0.14 apart, then straight
// out to the walk's first point, length units long in all.
std::vector<Vector3> InitialLayout(float length) {
    const Vector3 end = WalkPath().At(0.0f);
    auto build = [&](int turns, float armGap, std::vector<Vector3>& out) {
        out.clear();
        const int points = turns * 96;
        for (int i = 0; i <= points; ++i) {
            const float phi = 2.0f * Mathf::PI * static_cast<float>(turns) * static_cast<float>(i) / points;
            const float r = armGap * phi / (2.0f * Mathf::PI);
            out.push_back({r * std::cos(phi), kPinHeight, r * std::sin(phi)});
        }
        out.push_back(end);
        float total = 0.0f;
        for (size_t i = 1; i < out.size(); ++i) total += Vector3::Distance(out[i - 1], out[i]);
        return total;
    };
    std::vector<Vector3> path;
    for (int turns = 1; turns < 40; ++turns) {
        float lo = 0.0f, hi = 2.0f;
        for (int i = 0; i < 60; ++i) {
            const float mid = 0.5f * (lo + hi);
            (build(turns, mid, path) < length ? lo : hi) = mid;
        }
        const float gap = 0.5f * (lo + hi);
        build(turns, gap, path);
        // Inside the boxes' circle and clear of itself.
        if (gap * static_cast<float>(turns) < 1.2f && gap >= 0.14f) return path;
    }
    return path;
}

// The rest length the game gives the rope in a frame, from its rest and actual lengths.
float NextRestLength(float rest, float current, float maxLength) {
    return std::clamp(rest + (current - rest) * std::min(1.0f, kStep * kStretchSpeed), kMinRope, maxLength);
}

// ---- measures, the same for both ----------------------------------------------------------------

struct StaticShapes {
    std::vector<WorldShape> spheres;  // kSpheres per ring, ring by ring
    std::vector<WorldShape> boxes;
    StaticShapes() {
        for (int k = 0; k < kRings; ++k) {
            for (int i = 0; i < kSpheres; ++i)
                spheres.push_back(WorldShape::Sphere(RingCentre(k) + SphereLocal(i), kSphereRadius));
            boxes.push_back(WorldShape::Box(BoxCentre(k), BoxRotation(k), kBoxSize * 0.5f));
        }
    }
};

// Whether a point, or the segment from it to the next, reaches deeper than kDeep into the shape.
bool Deep(const WorldShape& shape, Vector3 p, const Vector3* next) {
    if (ClosestSurfacePoint(shape, p).distance < kDeep) return true;
    if (!next) return false;
    WorldShape segment;
    segment.kind = ShapeKind::Capsule;
    segment.segmentA = p;
    segment.segmentB = *next;
    segment.radius = kDeep;
    Vector3 normal;
    float depth;
    return ShapesPenetrate(segment, shape, normal, depth);
}

struct Tally {
    const StaticShapes shapes;
    long long deep = 0, inside = 0;
    double allocs = 0.0, contacts = 0.0, particles = 0.0, seconds = 0.0;
    float worstStretch = 0.0f, floorStretch = 0.0f;
    int steps = 0;

    // x: the rope's particles in order along it.
    void Measure(const std::vector<Vector3>& x, float worstElement, float whole, bool atFloor) {
        ++steps;
        particles += static_cast<double>(x.size());
        worstStretch = std::max(worstStretch, worstElement);
        if (atFloor) floorStretch = std::max(floorStretch, worstElement / whole);
        for (size_t p = 0; p < x.size(); ++p) {
            const Vector3 a = x[p];
            const Vector3* next = p + 1 < x.size() ? &x[p + 1] : nullptr;
            bool deepHere = false;
            for (int k = 0; k < kRings; ++k) {
                const Vector3 c = RingCentre(k);
                const float dx = a.x - c.x, dz = a.z - c.z;
                const float flat = std::sqrt(dx * dx + dz * dz);
                if (flat < kRingRadius - kSphereRadius - kInsideTolerance) ++inside;
                if (!deepHere && flat < kRingRadius + kSphereRadius + 0.2f)
                    for (int i = 0; i < kSpheres && !deepHere; ++i)
                        deepHere = Deep(shapes.spheres[static_cast<size_t>(k * kSpheres + i)], a, next);
                if (!deepHere && Vector3::Distance(a, shapes.boxes[static_cast<size_t>(k)].center) < 0.6f)
                    deepHere = Deep(shapes.boxes[static_cast<size_t>(k)], a, next);
            }
            if (deepHere) ++deep;
        }
    }

    void Report(benchmark::State& state) const {
        const double n = std::max(steps, 1);
        state.SetIterationTime(seconds / n);
        state.counters["allocs"] = allocs / n;
        state.counters["contacts"] = contacts / n;
        state.counters["particles"] = particles / n;
        state.counters["steps"] = steps;
        state.counters["deepPenetrations"] = static_cast<double>(deep);
        state.counters["insideRing"] = static_cast<double>(inside);
        state.counters["worstStretch"] = worstStretch;
        state.counters["floorStretch"] = floorStretch;
    }
};

// The timed part of a step: kept out of line so that bench/callgrind.sh counts exactly it.
template <class Scene>
[[gnu::noinline]] void TimedStep(Scene& scene, Vector3 target) {
    scene.Step(target);
}

// One timed step with its clock and allocation count, then its measures.
template <class Scene>
void TimeStep(Scene& scene, Vector3 target, bool atFloor, Tally& tally, std::vector<Vector3>& x) {
    using Clock = std::chrono::steady_clock;
    const long long allocsBefore = bench::AllocationCount();
    const Clock::time_point start = Clock::now();
    bench::CountAllocations(true);
    TimedStep(scene, target);
    bench::CountAllocations(false);
    const Clock::time_point stop = Clock::now();
    tally.seconds += std::chrono::duration<double>(stop - start).count();
    tally.allocs += static_cast<double>(bench::AllocationCount() - allocsBefore);
    tally.contacts += scene.Contacts();
    scene.Positions(x);
    tally.Measure(x, scene.WorstElementStretch(), scene.Stretch(), atFloor);
}

// Each benchmark runs three times, each run with a scene of its own; the machine is shared, so the
// median and the fastest run are reported beside the mean. PULPLINE_BENCH_REPEATS changes the count
// (bench/callgrind.sh runs each once).
int Repeats() {
    const char* env = std::getenv("PULPLINE_BENCH_REPEATS");
    const int n = env ? std::atoi(env) : 3;
    return n > 0 ? n : 3;
}
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void GameRuns(benchmark::internal::Benchmark* b) {
    b->Arg(128)->Arg(512)->UseManualTime()->Iterations(1)->Repetitions(Repeats());
    b->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
}

// ---- ours -----------------------------------------------------------------------------------------

class OurScene {
  public:
    explicit OurScene(float maxLength = kMaxRope) : maxLength_(maxLength) {
        GameObject* spool = GameObject::Create("Spool");
        spool->transform()->SetPosition(kSpool);
        character_ = GameObject::Create("Character")->transform();
        character_->SetPosition(WalkPath().At(0.0f));
        for (int k = 0; k < kRings; ++k) {
            GameObject* holder = GameObject::Create("Fruit");
            holder->transform()->SetPosition(RingCentre(k));
            for (int i = 0; i < kSpheres; ++i) {
                GameObject* g = GameObject::Create("RingSphere", holder->transform());
                g->transform()->SetLocalPosition(SphereLocal(i));
                g->AddComponent<SphereCollider>()->radius = kSphereRadius;
            }
            GameObject* box = GameObject::Create("Obstacle");
            box->transform()->SetPositionAndRotation(BoxCentre(k), BoxRotation(k));
            box->AddComponent<BoxCollider>()->size = kBoxSize;
        }
        GameObject* ropeObject = GameObject::Create("Rope");
        rope_ = ropeObject->AddComponent<Rope>();
        rope_->startPin = spool->transform();
        rope_->endPin = character_;
        rope_->initialLength = kStartLength;
        rope_->maxLength = maxLength;  // the level's, as the player hands it on
        rope_->Build();
        rope_->simulation().BuildAlongPath(InitialLayout(kStartLength));
        cursor_ = ropeObject->AddComponent<RopeCursor>();
        solver_ = &rt_.Service<RopeSolver>();
    }

    // The game's frame for the rope: the rest-length rule on the lengths the last step left, then
    // the fixed step, in which the rope holds the character back at its strain floor.
    void Step(Vector3 desired) {
        cursor_->ChangeLength(NextRestLength(rope_->restLength(), rope_->CalculateLength(), maxLength_));
        character_->SetPosition(desired);
        rt_.Frame(kStep);  // exactly one fixed step
    }
    // Pays out by a fixed amount instead of the rule.
    void PayOutStep(Vector3 desired, float length) {
        cursor_->ChangeLength(length);
        character_->SetPosition(desired);
        rt_.Frame(kStep);
    }
    Vector3 character() const { return character_->position(); }
    float strain() const { return rope_->strain(); }
    float restLength() const { return rope_->restLength(); }
    int particleCount() const { return rope_->particleCount(); }
    void Positions(std::vector<Vector3>& out) const {
        const auto x = rope_->particlePositions();
        out.assign(x.begin(), x.end());
    }
    double Contacts() const { return static_cast<double>(solver_->contacts().size()); }
    float Stretch() const { return rope_->calculatedLength() / rope_->restLength(); }
    float WorstElementStretch() const {
        const auto x = rope_->particlePositions();
        float worst = 0.0f;
        for (const RopeElement& e : rope_->elements())
            worst = std::max(worst, Vector3::Distance(x[e.particle1], x[e.particle2]) / e.restLength);
        return worst;
    }

  private:
    Runtime rt_;
    float maxLength_;
    Transform* character_ = nullptr;
    Rope* rope_ = nullptr;
    RopeCursor* cursor_ = nullptr;
    RopeSolver* solver_ = nullptr;
};

// Our run, recorded once: where the character was sent in each step, where the rope left it, and
// the rope's strain and rest length after it. Bullet is given `held`.
struct Recording {
    std::vector<Vector3> desired, held;
    std::vector<float> strain;
    std::vector<float> rest;
    float floor = 0.0f;

    int steps() const { return static_cast<int>(desired.size()); }
    // The first step after which the rope is as long as N particles at Bullet's spacing.
    int FirstAsLongAs(int particles) const {
        const float length = static_cast<float>(particles - 1) * kSpacing - 1e-4f;
        for (int i = 0; i < steps(); ++i)
            if (rest[static_cast<size_t>(i)] >= length) return i;
        return steps();
    }
    bool AtFloor(int step) const { return strain[static_cast<size_t>(step)] < floor + kFloorBand; }
};

const Recording& OurRun() {
    static const Recording recording = [] {
        Recording r;
        OurScene scene;
        r.floor = RopeSettings{}.strainFloor;
        const WalkPath path;
        float walked = 0.0f;
        int pullSteps = -1;  // counting down once the floor holds the character
        Vector3 pull;
        while (pullSteps != 0) {
            Vector3 desired;
            if (pullSteps < 0) {
                walked += kSpeed * kStep;
                desired = path.At(walked);
            } else {
                desired = scene.character() + pull * (kSpeed * kStep);
                --pullSteps;
            }
            scene.Step(desired);
            const bool held = Vector3::Distance(scene.character(), desired) > 1e-5f;
            if (pullSteps < 0 && (held || walked >= path.length())) {
                // From here on straight away from the ring, held at the floor.
                Vector3 centre;
                path.At(walked, &centre);
                pull = Vector3{scene.character().x - centre.x, 0.0f, scene.character().z - centre.z}
                           .normalized();
                pullSteps = static_cast<int>(std::lround(kPullSeconds / kStep));
            }
            r.desired.push_back(desired);
            r.held.push_back(scene.character());
            r.strain.push_back(scene.strain());
            r.rest.push_back(scene.restLength());
        }
        return r;
    }();
    return recording;
}

void BM_RopeStep(benchmark::State& state) {
    const Recording& run = OurRun();
    const int first = run.FirstAsLongAs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OurScene scene;
        for (int i = 0; i < first; ++i) scene.Step(run.desired[static_cast<size_t>(i)]);
        Tally tally;
        std::vector<Vector3> x;
        for (int i = first; i < run.steps(); ++i)
            TimeStep(scene, run.desired[static_cast<size_t>(i)], run.AtFloor(i), tally, x);
        if (Vector3::Distance(scene.character(), run.held.back()) > 1e-6f) {
            state.SkipWithError("the run did not repeat the recorded one");
            return;
        }
        tally.Report(state);
    }
}
BENCHMARK(BM_RopeStep)->Name("RopeStep")->Apply(GameRuns);

// Paying out to a level's longest rope allocates nothing.
void BM_RopePayOut(benchmark::State& state) {
    const WalkPath path;
    for (auto _ : state) {
        OurScene scene(kPayOutTo);
        // The level's first step builds the broadphase grid; from then on nothing may allocate.
        scene.PayOutStep(path.At(0.0f), kStartLength);
        Tally tally;
        using Clock = std::chrono::steady_clock;
        float walked = 0.0f;
        for (float length = kStartLength; length < kPayOutTo;) {
            length = std::min(kPayOutTo, length + kSpeed * kStep);
            walked = std::min(walked + kSpeed * kStep, path.length());
            const long long allocsBefore = bench::AllocationCount();
            const Clock::time_point start = Clock::now();
            bench::CountAllocations(true);
            scene.PayOutStep(path.At(walked), length);
            bench::CountAllocations(false);
            tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            tally.allocs += static_cast<double>(bench::AllocationCount() - allocsBefore);
            tally.contacts += scene.Contacts();
            tally.particles += scene.particleCount();
            ++tally.steps;
        }
        const double n = tally.steps;
        state.SetIterationTime(tally.seconds / n);
        state.counters["allocs"] = tally.allocs / n;
        state.counters["contacts"] = tally.contacts / n;
        state.counters["particles"] = tally.particles / n;
        state.counters["steps"] = n;
        state.counters["finalLength"] = scene.restLength();
    }
}
BENCHMARK(BM_RopePayOut)->Name("RopePayOut")->UseManualTime()->Iterations(1)->Repetitions(1);

// ---- Bullet ---------------------------------------------------------------------------------------

#if PULPLINE_HAS_BULLET

void* BulletAlloc(size_t size) { return bench::CountedAlloc(size); }
void BulletFree(void* p) { bench::CountedFree(p); }

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

class BulletScene {
  public:
    BulletScene(int substeps, int iterations) : substeps_(substeps) {
        world_.setGravity({0, -9.81f, 0});
        // Nothing rigid moves here: skipping the static bodies' bounds refresh only makes Bullet cheaper.
        world_.setForceUpdateAllAabbs(false);
        btSoftBodyWorldInfo& info = world_.getWorldInfo();
        info.m_gravity = {0, -9.81f, 0};
        info.m_sparsesdf.setDefaultVoxelsz(0.1f);
        info.m_sparsesdf.Reset();

        // The floor as a box: its plane shape throws the rope off the floor.
        AddStatic(floor_, btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}), 1.0f);
        for (int k = 0; k < kRings; ++k) {
            for (int i = 0; i < kSpheres; ++i)
                AddStatic(sphere_,
                          btTransform(btQuaternion::getIdentity(), ToBt(RingCentre(k) + SphereLocal(i))),
                          0.0f);
            // The box's axes as ours has them, so both turn the same way.
            const WorldShape ours = WorldShape::Box(BoxCentre(k), BoxRotation(k), kBoxSize * 0.5f);
            btMatrix3x3 basis(ours.axes[0].x, ours.axes[1].x, ours.axes[2].x, ours.axes[0].y, ours.axes[1].y,
                              ours.axes[2].y, ours.axes[0].z, ours.axes[1].z, ours.axes[2].z);
            AddStatic(box_, btTransform(basis, ToBt(BoxCentre(k))), 0.5f);
        }

        // Laid along ours' path at its own spacing, numbered from the character: Bullet appends nodes,
        // so the spool end is the last node.
        RopeSettings bulletSpacing;
        bulletSpacing.spacing = kSpacing;
        RopeSimulation layout(bulletSpacing);
        layout.BuildAlongPath(InitialLayout(kStartLength));
        std::vector<btVector3> x;
        for (Vector3 p : layout.positions()) x.push_back(ToBt(p));
        std::reverse(x.begin(), x.end());
        std::vector<btScalar> m(x.size(), kParticleMass);
        rope_ = new btSoftBody(&info, static_cast<int>(x.size()), x.data(), m.data());
        for (int i = 0; i + 1 < static_cast<int>(x.size()); ++i) rope_->appendLink(i, i + 1);
        rope_->m_cfg.piterations = iterations;
        rope_->m_cfg.kKHR = 0.5f;
        rope_->getCollisionShape()->setMargin(0.05f);
        rope_->setMass(0, 0);
        rope_->setMass(rope_->m_nodes.size() - 1, 0);
        world_.addSoftBody(rope_);
        for (int i = 0; i < rope_->m_links.size(); ++i) rest_ += rope_->m_links[i].m_rl;
    }
    ~BulletScene() {
        world_.removeSoftBody(rope_);
        delete rope_;
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }

    // The same frame as ours: the rest-length rule, then the step with the character's node moving
    // at constant speed across the substeps to where ours was held.
    void Step(Vector3 target) {
        PayOut(NextRestLength(rest_, Length(), kMaxRope) - rest_);
        btSoftBody::Node& end = rope_->m_nodes[0];
        end.m_v = (ToBt(target) - end.m_x) / kStep;
        world_.stepSimulation(kStep, substeps_, kStep / static_cast<float>(substeps_));
    }
    void Positions(std::vector<Vector3>& out) const {
        out.clear();
        for (int i = 0; i < rope_->m_nodes.size(); ++i) out.push_back(FromBt(rope_->m_nodes[i].m_x));
    }
    double Contacts() const {
        return static_cast<double>(rope_->m_rcontacts.size() + rope_->m_scontacts.size());
    }
    float Stretch() const { return Length() / rest_; }
    float WorstElementStretch() const {
        float worst = 0.0f;
        for (int i = 0; i < rope_->m_links.size(); ++i) {
            const btSoftBody::Link& l = rope_->m_links[i];
            worst = std::max(worst, static_cast<float>((l.m_n[1]->m_x - l.m_n[0]->m_x).length() / l.m_rl));
        }
        return worst;
    }

  private:
    float Length() const {
        float length = 0.0f;
        for (int i = 0; i < rope_->m_links.size(); ++i) {
            const btSoftBody::Link& l = rope_->m_links[i];
            length += (l.m_n[1]->m_x - l.m_n[0]->m_x).length();
        }
        return length;
    }
    // Ours' pay-out, in Bullet's terms: the spool link takes the change; past 1.5 spacings the old
    // spool node is freed where the rest length puts it and a new one is appended at the spool.
    void PayOut(float delta) {
        const int last = rope_->m_links.size() - 1;
        btSoftBody::Link* link = &rope_->m_links[last];
        link->m_rl += delta;
        rest_ += delta;
        const float shortest = 0.5f * kSpacing;
        if (link->m_rl < shortest) {
            rest_ += shortest - link->m_rl;
            link->m_rl = shortest;
        }
        while (link->m_rl > 1.5f * kSpacing) {
            const int spool = rope_->m_nodes.size() - 1;
            btSoftBody::Node& s = rope_->m_nodes[spool];
            const btSoftBody::Node& next = rope_->m_nodes[spool - 1];
            const float rl = link->m_rl;
            const btVector3 at = s.m_x;
            s.m_x = at.lerp(next.m_x, (rl - kSpacing) / rl);
            s.m_q = s.m_x;
            s.m_v = next.m_v;
            rope_->setMass(spool, kParticleMass);
            link->m_rl = kSpacing;
            link->m_c1 = kSpacing * kSpacing;
            rope_->appendNode(at, 0);
            rope_->appendLink(spool, spool + 1);
            link = &rope_->m_links[rope_->m_links.size() - 1];
            link->m_rl = rl - kSpacing;
            // Bullet would refresh its constants before the next step by making every link's current
            // length its rest length: the rope would lose its stretch. Only the mass terms change.
            rope_->m_bUpdateRtCst = false;
            rope_->updateLinkConstants();
        }
        link->m_c1 = link->m_rl * link->m_rl;
    }

    void AddStatic(btCollisionShape& shape, const btTransform& at, float friction) {
        btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, &shape);
        ci.m_startWorldTransform = at;
        ci.m_friction = friction;
        bodies_.push_back(std::make_unique<btRigidBody>(ci));
        world_.addRigidBody(bodies_.back().get());
    }

    int substeps_;
    btSoftBodyRigidBodyCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btSoftRigidDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btSphereShape sphere_{kSphereRadius};
    btBoxShape box_{ToBt(kBoxSize * 0.5f)};
    btBoxShape floor_{{20.0f, 0.5f, 20.0f}};
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    btSoftBody* rope_ = nullptr;
    float rest_ = 0.0f;
};

void BulletRun(benchmark::State& state, int substeps, int iterations) {
    const Recording& run = OurRun();
    const int first = run.FirstAsLongAs(static_cast<int>(state.range(0)));
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    for (auto _ : state) {
        BulletScene scene(substeps, iterations);
        for (int i = 0; i < first; ++i) scene.Step(run.held[static_cast<size_t>(i)]);
        Tally tally;
        std::vector<Vector3> x;
        for (int i = first; i < run.steps(); ++i)
            TimeStep(scene, run.held[static_cast<size_t>(i)], run.AtFloor(i), tally, x);
        tally.Report(state);
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}

void BM_BulletRopeStep(benchmark::State& state) { BulletRun(state, 4, 4); }
BENCHMARK(BM_BulletRopeStep)->Name("BulletRopeStep")->Apply(GameRuns);

void BM_BulletRopeStepClean(benchmark::State& state) { BulletRun(state, 16, 2); }
BENCHMARK(BM_BulletRopeStepClean)->Name("BulletRopeStepClean")->Apply(GameRuns);

#endif  // PULPLINE_HAS_BULLET

}  // namespace
}  // namespace pulpline
