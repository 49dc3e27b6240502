// Cost of one 0.02 s fixed step of the rope in a level-sized scene, ours against Bullet's soft-body
// rope on the same scene and the same walked path: 10 fruit rings (12 spheres of radius 0.12 on a
// circle of radius 0.6, children of one holder each) round the spool, 10 boxes between the rings on
// their far side (inside the character's round of the spool an obstacle would wind the rope up loop
// after loop), and a rope of 128 or 512 particles whose character end circles each ring 1.25 turns,
// unwinds and walks on to the next, at 3 units/s, looping. Bullet uses the cheapest settings found
// without particles tunnelling into the spheres (4 substeps x 4 iterations, margin 0.05, SDF voxel
// 0.1, kKHR 0.5, a box for the floor).
//
// Each benchmark pre-rolls one loop of the path, then times exactly one more loop, one fixed step
// per iteration, so both engines are timed over the same motion (three runs; mean, median, spread
// and fastest are reported). Counters, the first two per step, the others over the timed loop:
//   contacts    ours: contacts in the solver's event; Bullet: soft-body rigid + soft contacts
//   allocs      heap allocations (global operator new, and Bullet's own allocator)
//   tunnelled   particle-steps with a particle centre inside a ring sphere (by over 0.01), or moving
//               through one
//   insideRing  particle-steps with a particle inside a ring's circle: it slipped through
//   maxStretch  largest calculated length / rest length seen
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
#include "engine/rope/rope.h"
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
constexpr float kRingCircle = 3.25f;  // holders round the spool; neighbours' walks stay clear
constexpr float kBoxCircle = 4.2f;    // boxes between the rings' outer sides
constexpr Vector3 kBoxSize{0.4f, 0.3f, 0.4f};
constexpr float kWalkRadius = 1.0f;  // of the character's circle round a ring
constexpr float kTurns = 1.25f;
constexpr float kSpeed = 3.0f;  // units/s
constexpr float kStep = 0.02f;
constexpr float kPinHeight = 0.06f;  // a particle's height lying on the floor
constexpr float kSpacing = 0.05f;    // our particle spacing; both ropes are laid with it
constexpr float kTunnelTolerance = 0.01f;
constexpr Vector3 kSpool{0.0f, kPinHeight, 0.0f};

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

// The character's path: for each ring, from the point of its circle nearest the spool, 1.25 turns
// round it, 1.25 turns back (the rope unwinds, so it never winds up over the loop), then straight on
// to the next ring's start.
class WalkPath {
  public:
    WalkPath() {
        circle_ = kTurns * 2.0f * Mathf::PI * kWalkRadius;
        chord_ = Vector3::Distance(Start(0), Start(1));
        perRing_ = 2.0f * circle_ + chord_;
    }
    static Vector3 Start(int k) {
        const Vector3 c = RingCentre(k);
        const Vector3 toSpool = Vector3{kSpool.x - c.x, 0.0f, kSpool.z - c.z}.normalized();
        return Vector3{c.x, kPinHeight, c.z} + toSpool * kWalkRadius;
    }
    float loopLength() const { return perRing_ * kRings; }
    int loopSteps() const { return static_cast<int>(std::lround(loopLength() / (kSpeed * kStep))); }

    Vector3 At(double s) const {
        s = std::fmod(s, static_cast<double>(loopLength()));
        const int k = std::min(kRings - 1, static_cast<int>(s / perRing_));
        float t = static_cast<float>(s - static_cast<double>(k) * perRing_);
        if (t >= 2.0f * circle_) {
            return Vector3::Lerp(Start(k), Start((k + 1) % kRings), (t - 2.0f * circle_) / chord_);
        }
        if (t > circle_) t = 2.0f * circle_ - t;  // walking back
        const Vector3 c = RingCentre(k);
        const float a = RingAngle(k) + Mathf::PI + t / kWalkRadius;
        return {c.x + kWalkRadius * std::cos(a), kPinHeight, c.z + kWalkRadius * std::sin(a)};
    }

  private:
    float circle_, chord_, perRing_;
};

// Where both ropes start: a flat spiral out from the spool, arms at least 0.14 apart, then straight
// out to the character's first start point, (particles - 1) spacings long in all.
std::vector<Vector3> InitialLayout(int particles) {
    const float length = static_cast<float>(particles - 1) * kSpacing;
    const Vector3 end = WalkPath::Start(0);  // on the +x axis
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

// ---- measures, the same for both ----------------------------------------------------------------

struct Tally {
    long long tunnelled = 0, insideRing = 0;
    double contacts = 0.0, allocs = 0.0;
    float maxStretch = 0.0f;

    // last: positions after the previous step (same count).
    void Measure(const std::vector<Vector3>& last, const std::vector<Vector3>& now) {
        const float inner = kSphereRadius - kTunnelTolerance;
        for (size_t p = 0; p < now.size(); ++p) {
            const Vector3 a = last[p], b = now[p];
            for (int k = 0; k < kRings; ++k) {
                const Vector3 c = RingCentre(k);
                const float dx = b.x - c.x, dz = b.z - c.z;
                const float flat = std::sqrt(dx * dx + dz * dz);
                if (flat > kRingRadius + kSphereRadius + 0.5f) continue;
                if (flat < kRingRadius - kSphereRadius - kTunnelTolerance) ++insideRing;
                for (int i = 0; i < kSpheres; ++i) {
                    const Vector3 s = c + SphereLocal(i);
                    // Nearest point of this step's motion to the centre.
                    const Vector3 ab = b - a;
                    const float len2 = ab.sqrMagnitude();
                    const float t = len2 > 0.0f ? Mathf::Clamp01(Vector3::Dot(s - a, ab) / len2) : 0.0f;
                    if (Vector3::Distance(a + ab * t, s) < inner) {
                        ++tunnelled;
                        i = kSpheres, k = kRings;  // once per particle-step
                    }
                }
            }
        }
    }

    void Report(benchmark::State& state) const {
        state.counters["contacts"] = benchmark::Counter(contacts, benchmark::Counter::kAvgIterations);
        state.counters["allocs"] = benchmark::Counter(allocs, benchmark::Counter::kAvgIterations);
        state.counters["tunnelled"] = static_cast<double>(tunnelled);
        state.counters["insideRing"] = static_cast<double>(insideRing);
        state.counters["maxStretch"] = maxStretch;
    }
};

// Runs scene (Step(target), Positions(out), Contacts(), Stretch()) over one pre-roll loop and one
// timed loop of the walk.
template <class Scene>
void RunWalk(benchmark::State& state, Scene& scene) {
    const WalkPath path;
    const int loop = path.loopSteps();
    double walked = 0.0;
    for (int i = 0; i < loop; ++i) {
        walked += kSpeed * kStep;
        scene.Step(path.At(walked));
    }
    Tally tally;
    std::vector<Vector3> last, now;
    scene.Positions(last);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        walked += kSpeed * kStep;
        const Vector3 target = path.At(walked);
        const long long allocsBefore = bench::AllocationCount();
        const Clock::time_point start = Clock::now();
        bench::CountAllocations(true);
        scene.Step(target);
        bench::CountAllocations(false);
        const Clock::time_point stop = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        tally.allocs += static_cast<double>(bench::AllocationCount() - allocsBefore);
        tally.contacts += scene.Contacts();
        tally.maxStretch = std::max(tally.maxStretch, scene.Stretch());
        scene.Positions(now);
        tally.Measure(last, now);
        last.swap(now);
    }
    tally.Report(state);
}

int WalkIterations() { return WalkPath().loopSteps(); }

// Each benchmark is run three times, each run with a scene of its own; the machine is shared, so the
// median and the fastest run are reported beside the mean.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void WalkRuns(benchmark::internal::Benchmark* b) {
    b->Arg(128)->Arg(512)->UseManualTime()->Iterations(WalkIterations())->Repetitions(3);
    b->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
}

// ---- ours -----------------------------------------------------------------------------------------

class OurScene {
  public:
    explicit OurScene(int particles) {
        GameObject* spool = GameObject::Create("Spool");
        spool->transform()->SetPosition(kSpool);
        character_ = GameObject::Create("Character")->transform();
        character_->SetPosition(WalkPath::Start(0));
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
        const std::vector<Vector3> layout = InitialLayout(particles);
        rope_ = GameObject::Create("Rope")->AddComponent<Rope>();
        rope_->startPin = spool->transform();
        rope_->endPin = character_;
        rope_->holdEndPin = false;  // the path is fixed, the same for both engines
        rope_->initialLength = static_cast<float>(particles - 1) * kSpacing;
        rope_->maxLength = rope_->initialLength + 1.0f;
        rope_->Build();
        rope_->simulation().BuildAlongPath(layout);
        solver_ = &rt_.Service<RopeSolver>();
    }
    bool valid(int particles) const { return rope_->particleCount() == particles; }

    void Step(Vector3 target) {
        character_->SetPosition(target);
        rt_.Frame(kStep);  // exactly one fixed step
    }
    void Positions(std::vector<Vector3>& out) const {
        const auto x = rope_->particlePositions();
        out.assign(x.begin(), x.end());
    }
    double Contacts() const { return static_cast<double>(solver_->contacts().size()); }
    float Stretch() const { return rope_->calculatedLength() / rope_->restLength(); }

  private:
    Runtime rt_;
    Transform* character_ = nullptr;
    Rope* rope_ = nullptr;
    RopeSolver* solver_ = nullptr;
};

void BM_RopeStep(benchmark::State& state) {
    const int particles = static_cast<int>(state.range(0));
    OurScene scene(particles);
    if (!scene.valid(particles)) {
        state.SkipWithError("the rope was not laid with the asked particle count");
        return;
    }
    RunWalk(state, scene);
}
BENCHMARK(BM_RopeStep)->Name("RopeStep")->Apply(WalkRuns);

// ---- Bullet ---------------------------------------------------------------------------------------

#if PULPLINE_HAS_BULLET

void* BulletAlloc(size_t size) { return bench::CountedAlloc(size); }
void BulletFree(void* p) { bench::CountedFree(p); }

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

class BulletScene {
  public:
    explicit BulletScene(int particles) {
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

        // Laid exactly where ours is laid: the same spiral, the same particles.
        RopeSimulation layout;
        layout.BuildAlongPath(InitialLayout(particles));
        std::vector<btVector3> x;
        for (Vector3 p : layout.positions()) x.push_back(ToBt(p));
        std::vector<btScalar> m(x.size(), 0.01f);
        rope_ = new btSoftBody(&info, static_cast<int>(x.size()), x.data(), m.data());
        for (int i = 0; i + 1 < static_cast<int>(x.size()); ++i) rope_->appendLink(i, i + 1);
        rope_->m_cfg.piterations = 4;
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
    bool valid(int particles) const { return rope_->m_nodes.size() == particles; }

    void Step(Vector3 target) {
        // The character's node is massless and moves at constant speed across the substeps.
        btSoftBody::Node& end = rope_->m_nodes[rope_->m_nodes.size() - 1];
        end.m_v = (ToBt(target) - end.m_x) / kStep;
        world_.stepSimulation(kStep, 4, kStep / 4);
    }
    void Positions(std::vector<Vector3>& out) const {
        out.clear();
        for (int i = 0; i < rope_->m_nodes.size(); ++i) out.push_back(FromBt(rope_->m_nodes[i].m_x));
    }
    double Contacts() const {
        return static_cast<double>(rope_->m_rcontacts.size() + rope_->m_scontacts.size());
    }
    float Stretch() const {
        float length = 0.0f;
        for (int i = 0; i < rope_->m_links.size(); ++i) {
            const btSoftBody::Link& l = rope_->m_links[i];
            length += (l.m_n[1]->m_x - l.m_n[0]->m_x).length();
        }
        return length / rest_;
    }

  private:
    void AddStatic(btCollisionShape& shape, const btTransform& at, float friction) {
        btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, &shape);
        ci.m_startWorldTransform = at;
        ci.m_friction = friction;
        bodies_.push_back(std::make_unique<btRigidBody>(ci));
        world_.addRigidBody(bodies_.back().get());
    }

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

void BM_BulletRopeStep(benchmark::State& state) {
    const int particles = static_cast<int>(state.range(0));
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    {
        BulletScene scene(particles);
        if (!scene.valid(particles)) {
            state.SkipWithError("the rope was not laid with the asked particle count");
        } else {
            RunWalk(state, scene);
        }
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}
BENCHMARK(BM_BulletRopeStep)->Name("BulletRopeStep")->Apply(WalkRuns);

#endif  // PULPLINE_HAS_BULLET

}  // namespace
}  // namespace pulpline
