// The level generator: a seed and a step give one file, byte for byte; every file it writes is a
// level the loader accepts, within the ranges endless mode promises and fair to walk; and the steps ask
// for more as they rise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/level_file.h"
#include "game/generator/level_generator.h"

namespace pulpline {
namespace {

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

bool IsHazard(ObstacleType t) {
    return t == ObstacleType::Bomb || t == ObstacleType::Cutter || t == ObstacleType::Flamethrower ||
           t == ObstacleType::Scissors || t == ObstacleType::CrabHand || t == ObstacleType::SpikeRotator;
}

TEST(LevelGeneratorTest, SameSeedAndStepGiveTheSameFileByteForByte) {
    for (int step : {1, 7, 23, 60, 140})
        for (uint32_t seed : {0u, 1u, 99u, 2147483647u}) {
            const std::string a = GenerateLevel(seed, step, 30 + step);
            EXPECT_EQ(a, GenerateLevel(seed, step, 30 + step)) << "seed " << seed << " step " << step;
            EXPECT_NE(a, GenerateLevel(seed + 1, step, 30 + step)) << "seed " << seed << " step " << step;
        }
    // Pinned: a change of compiler, standard library or platform must not change a shared level. A
    // deliberate change of the generator changes these on purpose.
    EXPECT_EQ(Fnv1a(GenerateLevel(1, 1, 30)), 3330553660510842406ull);
    EXPECT_EQ(Fnv1a(GenerateLevel(12345, 37, 66)), 1224086336957013995ull);
}

TEST(LevelGeneratorTest, EveryLevelPassesTheLoaderAndIsFair) {
    std::vector<int> kinds(kObstacleTypeCount, 0);
    for (int step = 1; step <= 120; step += 1)
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            const std::string text = GenerateLevel(seed, step, 30 + step - 1);
            LevelData level;
            std::vector<std::string> errors;
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            ASSERT_TRUE(ParseLevel(text, "generated", level, errors))
                << where << ": " << (errors.empty() ? "" : errors.front()) << "\n"
                << text;
            EXPECT_EQ(level.id, 30 + step - 1);
            EXPECT_GE(level.fruits.size(), 3u) << where;
            EXPECT_LE(level.fruits.size(), 8u) << where;
            int hazards = 0;
            for (const ObstaclePlacementData& o : level.obstacles) {
                ++kinds[static_cast<size_t>(o.type)];
                if (!IsHazard(o.type)) continue;
                ++hazards;
                // A character's width and a margin from every fruit, all along a moving one's way.
                std::vector<Vector3> stops{o.position};
                stops.insert(stops.end(), o.route.begin(), o.route.end());
                for (const Vector3& at : stops)
                    for (const FruitPlacementData& f : level.fruits) {
                        ObstaclePlacementData there = o;
                        there.position = at;
                        EXPECT_GE(Clearance(PlacedFootprint(there), PlacedFootprint(f)), 1.0f)
                            << where << ": " << ToString(o.type) << " near " << ToString(f.type);
                    }
            }
            EXPECT_LE(hazards, 5) << where;
            // Room to walk round every fruit inside the box.
            for (const FruitPlacementData& f : level.fruits) {
                const FloorCircle c = PlacedFootprint(f);
                EXPECT_GE(c.x - c.radius, level.bounds[0] + 1.0f) << where;
                EXPECT_LE(c.x + c.radius, level.bounds[1] - 1.0f) << where;
                EXPECT_GE(c.z - c.radius, level.bounds[4] + 1.0f) << where;
                EXPECT_LE(c.z + c.radius, level.bounds[5] - 1.0f) << where;
            }
            EXPECT_EQ(level.gift, step % 5 == 0) << where;
        }
    // Every kind comes up, props and the six hazards alike.
    for (int k = 0; k < kObstacleTypeCount; ++k)
        EXPECT_GT(kinds[static_cast<size_t>(k)], 0) << ToString(static_cast<ObstacleType>(k));
}

TEST(LevelGeneratorTest, StepsAskForMoreAsTheyRise) {
    GeneratorShape last = ShapeForStep(1);
    EXPECT_EQ(last.hazards, 0);
    for (int step = 2; step <= 200; ++step) {
        const GeneratorShape s = ShapeForStep(step);
        EXPECT_GE(s.fruits, last.fruits) << step;
        EXPECT_GE(s.hazards, last.hazards) << step;
        EXPECT_GE(s.movingHazards, last.movingHazards) << step;
        EXPECT_GE(s.hazardKinds, last.hazardKinds) << step;
        EXPECT_LE(s.hazardGap, last.hazardGap) << step;
        EXPECT_LE(s.ropePercent, last.ropePercent) << step;
        last = s;
    }
    EXPECT_EQ(ShapeForStep(200).hazardKinds, 6);
}

}  // namespace
}  // namespace pulpline
