// The pure-data rope: laying out, paying out and reeling in, tearing, the strain floor and
// determinism, each driven step by step without components.
#include "engine/rope/rope_simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/broadphase_grid.h"

#include "engine/rope/rope_solver.h"
#include "rope_scenario.h"

namespace pulpline::test {
namespace {

constexpr float kStep = 0.02f;

// A rope on an empty floor, with its own registry and solver.
class RopeFixture : public ::testing::Test {
  protected:
    ColliderRegistry registry;
    RopeSolver solver{registry};
    RopeSimulation rope;

    void SetUp() override { solver.Add(rope); }
    // Particles of a rope this long laid at the spacing, both ends included.
    int ParticlesFor(float length) const {
        return static_cast<int>(std::lround(length / rope.settings().spacing)) + 1;
    }
    void Simulate(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) solver.Step(kStep);
    }
    float MaxFreeSpeed() const {
        float m = 0.0f;
        for (int p = 1; p < rope.particleCount(); ++p)
            if (p != rope.endParticle()) m = std::max(m, rope.velocities()[p].magnitude());
        return m;
    }
    // Elements form one chain from the spool: each starts where the previous ended.
    void ExpectChain() const {
        const auto e = rope.elements();
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e.front().particle1, 0);
        EXPECT_EQ(e.back().particle2, rope.endParticle());
        for (size_t i = 1; i < e.size(); ++i) EXPECT_EQ(e[i].particle1, e[i - 1].particle2) << i;
    }
};

TEST_F(RopeFixture, SlackRopeLiesOnTheFloorAtItsRestLength) {
    rope.Build({0, 0.05f, 0}, {2, 0.05f, 0}, 3.0f);
    EXPECT_NEAR(rope.CalculateLength(), 3.0f, 0.01f) << "laid out unstretched";
    Simulate(2.0f);
    EXPECT_NEAR(rope.CalculateLength(), rope.restLength(), 0.03f);
    EXPECT_NEAR(rope.restLength(), 3.0f, 1e-4f);
    const float r = rope.settings().particleRadius;
    for (int p = 1; p < rope.endParticle(); ++p) EXPECT_NEAR(rope.positions()[p].y, r, 1e-3f) << p;
    EXPECT_LT(MaxFreeSpeed(), 0.05f) << "at rest";
}

TEST_F(RopeFixture, BuildLaysStraightWhenNotLongerThanTheGap) {
    rope.Build({0, 0.06f, 0}, {1, 0.06f, 0}, 1.0f);
    EXPECT_EQ(rope.particleCount(), ParticlesFor(1.0f));
    for (Vector3 p : rope.positions()) EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    ExpectChain();
}

TEST_F(RopeFixture, PayingOutFollowsTheDragAtTheSpoolEnd) {
    const Vector3 spool{0, 0.05f, 0};
    rope.Build(spool, {0, 0.05f, 1.0f}, 1.0f);
    const int before = rope.particleCount();
    Vector3 end{0, 0.05f, 1.0f};
    float minStrain = 1e9f, maxStrain = 0.0f;
    for (int i = 0; i < 100; ++i) {  // 2 s at 4 units/s
        end.z += 4.0f * kStep;
        rope.SetEndTarget(end);
        solver.Step(kStep);
        if (i >= 5) {
            minStrain = std::min(minStrain, rope.strain());
            maxStrain = std::max(maxStrain, rope.strain());
        }
        rope.ChangeLength(rope.CalculateLength());
        for (Vector3 p : rope.positions()) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            ASSERT_GE(p.y, 0.0f);
        }
    }
    // One step of drag is the most the rope runs ahead of its rest length.
    EXPECT_GT(minStrain, 0.9f);
    EXPECT_LT(maxStrain, 1.05f);
    EXPECT_GT(rope.strain(), 0.98f);
    EXPECT_NEAR(rope.restLength(), 9.0f, 0.2f);
    EXPECT_GE(rope.particleCount(), before + ParticlesFor(8.0f) - 2)
        << "the new rope is split at the spacing";
    ExpectChain();
    // New rope comes off the spool: the particle after it is never far from it.
    EXPECT_LT(Vector3::Distance(rope.positions()[1], spool), 2.0f * rope.settings().spacing);
}

// Changing the length only ever touches the spool end: every other particle keeps its place and
// every other element its full spacing.
TEST_F(RopeFixture, ChangeLengthAddsAndRemovesParticlesOnlyNextToTheSpool) {
    const float spacing = rope.settings().spacing;
    struct Case {
        float length;
        float expectedRest;
    };
    const Case cases[] = {{2.3f, 2.3f}, {2.31f, 2.31f},         {4.0f, 4.0f}, {1.02f, 1.02f},
                          {1.0f, 1.0f}, {0.0f, 0.5f * spacing}, {0.8f, 0.8f}};
    rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::vector<Vector3> before(rope.positions().begin(), rope.positions().end());
        const int oldCount = rope.particleCount();
        rope.ChangeLength(c.length);
        EXPECT_NEAR(rope.restLength(), c.expectedRest, 1e-4f);
        ExpectChain();
        const auto e = rope.elements();
        EXPECT_GE(e[0].restLength, 0.5f * spacing - 1e-5f);
        EXPECT_LE(e[0].restLength, 1.5f * spacing + 1e-5f);
        float sum = 0.0f;
        for (size_t i = 0; i < e.size(); ++i) {
            sum += e[i].restLength;
            if (i > 0) {
                EXPECT_FLOAT_EQ(e[i].restLength, spacing);
            }
        }
        EXPECT_NEAR(sum, rope.restLength(), 1e-4f);
        // Matched from the character's end, the particles that stayed did not move.
        const int kept = std::min(oldCount, rope.particleCount()) - 1;
        for (int k = 0; k < kept; ++k)
            EXPECT_EQ(rope.positions()[rope.particleCount() - 1 - k], before[oldCount - 1 - k]) << k;
        EXPECT_EQ(rope.positions()[0], before[0]);
    }
}

TEST_F(RopeFixture, TornRopeSeparatesAndBothHalvesStaySteady) {
    rope.Build({0, 0.06f, 0}, {4, 0.06f, 0}, 4.0f);
    Simulate(0.2f);
    const int elements = static_cast<int>(rope.elements().size());
    const int middle = elements / 2;
    const int joined = rope.elements()[middle].particle2;
    rope.Tear(middle);
    rope.RebuildConstraintsFromElements();
    EXPECT_EQ(static_cast<int>(rope.elements().size()), elements) << "element indices stay valid";
    const int loose = rope.elements()[middle].particle2;
    EXPECT_NE(loose, joined);
    for (int i = 0; i < elements; ++i) {
        if (i != middle) {
            EXPECT_NE(rope.elements()[i].particle2, loose);
        }
    }
    EXPECT_EQ(rope.ConstrainPinTarget({50, 0, 0}), (Vector3{50, 0, 0})) << "a torn rope holds nobody back";

    // Pull the character end on by a unit: only its half follows.
    Vector3 end{4, 0.06f, 0};
    for (int i = 0; i < 25; ++i) {
        end.x += 2.0f * kStep;
        rope.SetEndTarget(end);
        solver.Step(kStep);
    }
    auto halfLengths = [&](float& first, float& second, float& firstRest, float& secondRest) {
        first = second = firstRest = secondRest = 0.0f;
        for (int i = 0; i < elements; ++i) {
            const RopeElement& e = rope.elements()[i];
            const float len = Vector3::Distance(rope.positions()[e.particle1], rope.positions()[e.particle2]);
            (i <= middle ? first : second) += len;
            (i <= middle ? firstRest : secondRest) += e.restLength;
        }
    };
    float first, second, firstRest, secondRest;
    EXPECT_GT(Vector3::Distance(rope.positions()[loose], rope.positions()[joined]), 0.8f)
        << "the halves moved apart";
    halfLengths(first, second, firstRest, secondRest);
    EXPECT_NEAR(first, firstRest, 0.02f) << "the spool's half was left alone";

    // Rebuilt, both halves come to rest without stretching (a trailing end may fold: rope does not push).
    Simulate(2.0f);
    EXPECT_LT(MaxFreeSpeed(), 0.05f);
    halfLengths(first, second, firstRest, secondRest);
    EXPECT_NEAR(first, firstRest, 0.02f);
    EXPECT_LE(second, secondRest + 0.02f);
    for (Vector3 p : rope.positions()) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

TEST_F(RopeFixture, StrainFloorLimitsHowFarTheEndMayGo) {
    rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
    const float floor = rope.settings().strainFloor;
    // Near the start the rope is slack: anything goes.
    EXPECT_EQ(rope.ConstrainPinTarget({1.0f, 0.06f, 0.5f}), (Vector3{1.0f, 0.06f, 0.5f}));
    // Far away, the end stops where the straight rope is stretched to the floor (just inside it).
    const Vector3 held = rope.ConstrainPinTarget({10, 0.06f, 0});
    EXPECT_NEAR(held.x, 2.0f / floor, 0.05f);
    EXPECT_LE(held.x, 2.0f / floor);
    EXPECT_NEAR(held.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(held.y, 0.06f) << "held back along the floor only";

    rope.SetEndPinned(false);
    EXPECT_EQ(rope.ConstrainPinTarget({10, 0.06f, 0}), (Vector3{10, 0.06f, 0}));
    rope.SetEndPinned(true);
    rope.settings().strainFloor = 0.0f;
    EXPECT_EQ(rope.ConstrainPinTarget({10, 0.06f, 0}), (Vector3{10, 0.06f, 0}));
}

TEST_F(RopeFixture, StrainStaysAboveTheFloorWhenDraggedAway) {
    rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
    Vector3 end{2, 0.06f, 0};
    for (int i = 0; i < 150; ++i) {
        end = rope.ConstrainPinTarget(end + Vector3{5.0f * kStep, 0, 0.5f * kStep});
        rope.SetEndTarget(end);
        solver.Step(kStep);
        // Held taut, the rope still quivers along its length by a few thousandths.
        ASSERT_GE(rope.strain(), rope.settings().strainFloor - 0.01f) << i;
    }
    EXPECT_LT(rope.strain(), rope.settings().strainFloor + 0.02f);
}

// A long rope dragged taut along the floor stretches evenly: the pull reaches the spool's end within
// each iteration instead of piling up near the character.
TEST_F(RopeFixture, LongRopePulledTautStretchesEvenly) {
    rope.Build({0, 0.06f, 0}, {20, 0.06f, 0}, 20.0f);
    Vector3 end{20, 0.06f, 0};
    auto worstOverMean = [&] {
        float worst = 0.0f;
        for (const RopeElement& e : rope.elements())
            worst = std::max(worst,
                             Vector3::Distance(rope.positions()[e.particle1], rope.positions()[e.particle2]) /
                                 e.restLength);
        return worst * rope.strain();
    };
    float worst = 0.0f;
    for (int i = 0; i < 125; ++i) {  // 8 units further in 2.5 s, then held
        if (i < 100) end.x += 4.0f * kStep;
        rope.SetEndTarget(end);
        solver.Step(kStep);
        if (i >= 50) worst = std::max(worst, worstOverMean());
    }
    EXPECT_LT(rope.strain(), 0.75f) << "pulled taut";
    EXPECT_LT(worst, 1.25f) << "the longest element against the rope's mean stretch";
}

// Held at the floor, the rope is shortened under the character: the end comes back along the rope a
// little per step, never in one jump, and the rope returns to the floor. Walking on meanwhile gains
// nothing.
TEST_F(RopeFixture, ShortenedUnderAHeldCharacterTheEndComesBackWithoutAJump) {
    struct Case {
        float shorten;
        float walk;  // units/s, away from the spool
    };
    for (const Case c : {Case{0.1f, 0.0f}, Case{0.3f, 0.0f}, Case{1.0f, 0.0f}, Case{0.3f, 3.0f}}) {
        SCOPED_TRACE(testing::Message() << "shorten " << c.shorten << " walk " << c.walk);
        rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
        Vector3 end{2, 0.06f, 0};
        for (int i = 0; i < 75; ++i) {  // dragged to the floor at 5 units/s
            end = rope.ConstrainPinTarget(end + Vector3{5.0f * kStep, 0, 0});
            rope.SetEndTarget(end);
            solver.Step(kStep);
        }
        const float floor = rope.settings().strainFloor;
        ASSERT_LT(rope.strain(), floor + 0.02f);
        rope.ChangeLength(rope.restLength() - c.shorten);
        // Back toward the spool at most a pull-back a step; standing, no other move either. Walking
        // on, the character may take what the rope allows.
        float largestBack = 0.0f, largestMove = 0.0f;
        for (int i = 0; i < 100; ++i) {
            const Vector3 next = rope.ConstrainPinTarget(end + Vector3{c.walk * kStep, 0, 0});
            largestBack = std::max(largestBack, end.x - next.x);
            largestMove = std::max(largestMove, Vector3::Distance(next, end));
            end = next;
            rope.SetEndTarget(end);
            solver.Step(kStep);
        }
        EXPECT_LE(largestBack, RopeSimulation::kMaxPullBack + 1e-4f);
        if (c.walk == 0.0f) {
            EXPECT_LE(largestMove, RopeSimulation::kMaxPullBack + 1e-4f);
        }
        EXPECT_GE(rope.strain(), floor - 0.01f) << "back at the floor";
    }
}

// A rope lying beside a sphere, so that it has contacts, fed one bad input.
TEST_F(RopeFixture, NonFiniteTargetsAndStepsAreRefusedAndTheRopeStaysWhole) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        void (*apply)(RopeSimulation&, RopeSolver&);
    };
    const Case cases[] = {
        {"end target NaN",
         [](RopeSimulation& r, RopeSolver&) {
             r.SetEndTarget({kNaN, 0.06f, 0});
         }},
        {"start target infinite",
         [](RopeSimulation& r, RopeSolver&) {
             r.SetStartTarget({0, kInf, 0});
         }},
        {"step infinite", [](RopeSimulation&, RopeSolver& s) { s.Step(kInf); }},
        {"step NaN", [](RopeSimulation&, RopeSolver& s) { s.Step(kNaN); }},
        {"step negative", [](RopeSimulation&, RopeSolver& s) { s.Step(-kStep); }},
        {"rope step infinite",
         [](RopeSimulation& r, RopeSolver& s) {
             std::vector<RopeContact> out;
             r.Step(kInf, s.registry(), BroadphaseGrid{}, 0, out);
         }},
    };
    registry.Add(WorldShape::Sphere({1.0f, 0.12f, 0.2f}, 0.12f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RopeSimulation fresh;
        RopeSolver own(registry);
        own.Add(fresh);
        fresh.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
        LogCapture log;
        Vector3 end{2, 0.06f, 0};
        for (int i = 0; i < 120; ++i) {
            if (i == 10 || i == 20) c.apply(fresh, own);  // twice: warned once
            end.z += 0.001f;
            fresh.SetEndTarget(end);
            own.Step(kStep);
        }
        for (Vector3 p : fresh.positions()) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
        EXPECT_EQ(fresh.endTarget(), end);
        EXPECT_EQ(fresh.startTarget(), (Vector3{0, 0.06f, 0}));
        EXPECT_FALSE(own.contacts().empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
}

TEST_F(RopeFixture, BuildingAlongTooShortOrBrokenAPathIsRefused) {
    rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
    const std::vector<Vector3> before(rope.positions().begin(), rope.positions().end());
    const Vector3 nan{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    const std::vector<std::vector<Vector3>> paths = {{}, {{1, 0.06f, 1}}, {{0, 0.06f, 0}, nan}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.size());
        LogCapture log;
        EXPECT_FALSE(rope.BuildAlongPath(path));
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(
            std::equal(before.begin(), before.end(), rope.positions().begin(), rope.positions().end()))
            << "the rope is left as it was";
    }
    LogCapture log;
    EXPECT_FALSE(rope.Build({0, 0.06f, 0}, nan, 3.0f));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    const Vector3 two[] = {{0, 0.06f, 0}, {1, 0.06f, 0}};
    EXPECT_TRUE(rope.BuildAlongPath(two));
    EXPECT_EQ(rope.particleCount(), ParticlesFor(1.0f));
}

// Room for the level's longest rope: paying out from 5 to 100 units never moves the particle or
// element storage.
TEST_F(RopeFixture, ReservedLengthPaysOutToItWithoutReallocating) {
    rope.ReserveLength(100.0f);
    rope.Build({0, 0.06f, 0}, {5, 0.06f, 0}, 5.0f);
    const Vector3* positions = rope.positions().data();
    const RopeElement* elements = rope.elements().data();
    Vector3 end{5, 0.06f, 0};
    while (rope.restLength() < 100.0f) {
        end.x += 0.2f;
        rope.SetEndTarget(end);
        solver.Step(kStep);
        rope.ChangeLength(std::min(100.0f, rope.restLength() + 0.2f));
        ASSERT_EQ(rope.positions().data(), positions) << rope.restLength();
        ASSERT_EQ(rope.elements().data(), elements);
    }
    EXPECT_EQ(rope.particleCount(), ParticlesFor(100.0f));
}

// FNV-1a over the bits of every number of the rope's state: positions, velocities and elements.
class StateHash {
  public:
    void Add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(std::span<const T> xs) {
        Add(xs.data(), xs.size_bytes());
    }
    void Add(const RopeSimulation& rope) {
        Add(rope.positions());
        Add(rope.velocities());
        for (const RopeElement& e : rope.elements()) {
            const int ends[2] = {e.particle1, e.particle2};
            Add(ends, sizeof ends);
            Add(&e.restLength, sizeof e.restLength);
        }
        const float rest = rope.restLength();
        Add(&rest, sizeof rest);
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ull;
};

std::uint64_t Hash(const RopeSimulation& rope) {
    StateHash h;
    h.Add(rope);
    return h.value();
}

TEST(RopeDeterminism, SameInputsGiveIdenticalPositionsAfterAThousandSteps) {
    auto run = [](float speed) {
        WrapScenario scene;
        int steps = 0;
        scene.Run({.speed = speed, .awaySeconds = 20.0f, .maxRest = 5.0f}, [&](WrapScenario&) { ++steps; });
        EXPECT_GE(steps, 1000);
        return Hash(scene.rope);
    };
    const std::uint64_t first = run(3.0f);
    EXPECT_EQ(run(3.0f), first);
    EXPECT_NE(run(3.01f), first) << "the hash does see the positions";
}

// The rope's state after a fixed scenario, against the number it gave when this test was written: a
// change anywhere in the step (the solve, its order, a constant) shows here even when both runs of the
// comparison above agree. Wrapped round the ring, held at its length cap, pulled away, then cut and
// left to fall apart; the hash covers every step's contacts too.
std::uint64_t PinnedScenarioHash() {
    WrapScenario scene;
    StateHash h;
    scene.Run({.speed = 3.0f, .awaySeconds = 1.0f, .maxRest = 5.0f}, [&](WrapScenario& s) {
        const size_t contacts = s.solver.contacts().size();
        h.Add(&contacts, sizeof contacts);
    });
    scene.rope.Tear(static_cast<int>(scene.rope.elements().size()) / 2);
    for (int i = 0; i < 25; ++i) scene.solver.Step(WrapScenario::kStep);
    h.Add(scene.rope);
    return h.value();
}

TEST(RopeDeterminism, AFixedScenarioEndsInTheStateItAlwaysHas) {
    const std::uint64_t hash = PinnedScenarioHash();
    EXPECT_EQ(PinnedScenarioHash(), hash) << "not even reproducible within one build";
#if defined(__x86_64__) && defined(__GLIBC__)
    // Measured with GCC 12 (-O2, and -O0 in the sanitizer build) and clang 14 on x86-64 Linux, which
    // agree bit for bit: no fused multiply-add, and glibc's sin and cos for both. Emscripten's math
    // library rounds sin and cos otherwise (the same scenario gives 0x3c1bfa316be1b3be in wasm), so
    // elsewhere a run is only held against itself.
    EXPECT_EQ(hash, 0x2bb5ad03b559ad02ull) << std::hex << "0x" << hash;
#endif
}

// Which handle indices the shapes hold (a registry reused by earlier levels hands out emptied ones)
// does not change the rope: shapes are met in the order they were added.
TEST(RopeHandleOrderTest, ARopeMovesTheSameWhateverIndicesItsShapesHold) {
    // Overlapping, so the rope is pushed out of each in turn; the later one shares the first's cells.
    const WorldShape level[] = {WorldShape::Sphere({1.0f, 0.1f, 0.1f}, 0.3f),
                                WorldShape::Sphere({1.6f, 0.1f, 0.1f}, 0.3f)};
    const WorldShape later = WorldShape::Sphere({1.05f, 0.1f, 0.12f}, 0.32f);
    auto run = [&](int earlierShapes) {
        ColliderRegistry registry;
        RopeSolver solver{registry};
        std::vector<int> earlier;
        for (int i = 0; i < earlierShapes; ++i)
            earlier.push_back(registry.Add(WorldShape::Sphere({-5.0f - i, 0.1f, 5.0f}, 0.2f)));
        for (const WorldShape& shape : level) registry.Add(shape);
        for (int index : earlier) registry.Remove(index);
        registry.EndStep();
        RopeSimulation rope;
        solver.Add(rope);
        rope.Build({0, 0.06f, 0}, {2.5f, 0.06f, 0}, 2.5f);
        std::vector<Vector3> positions;
        for (int step = 0; step < 60; ++step) {
            if (step == 10) registry.Add(later);  // takes an emptied index when there is one
            rope.SetEndTarget({2.5f, 0.06f, 0.4f + 0.01f * static_cast<float>(step)});
            solver.Step(kStep);
        }
        positions.assign(rope.positions().begin(), rope.positions().end());
        return positions;
    };
    const std::vector<Vector3> fresh = run(0);
    for (int earlierShapes : {1, 3}) {
        const std::vector<Vector3> reused = run(earlierShapes);
        ASSERT_EQ(reused.size(), fresh.size());
        EXPECT_EQ(std::memcmp(reused.data(), fresh.data(), fresh.size() * sizeof(Vector3)), 0)
            << earlierShapes;
    }
}

}  // namespace
}  // namespace pulpline::test
