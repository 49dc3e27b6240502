// Random valid levels for the autopilot's tests: seeded, fruits and obstacles placed with room to walk
// round each fruit and between them, all inside the player's box, written as level files in the
// shipped format (the real loader reads them). The rope's cap is about what a tidy walk round the
// fruits needs, give or take a fifth, so pulling squeezes once the last fruit is wrapped. With
// `onRoutes`, the obstacles are hazards standing on or near the straight ways from the spool to a
// fruit and between fruits, the natural routes a player has to go round.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/fruit_type.h"
#include "game/core/level_file.h"
#include "game/core/obstacle_type.h"

namespace pulpline::test {

struct RandomLevelLayout {
    float xMin = -5.5f, xMax = 5.5f, zMin = -7.0f, zMax = 8.0f;
    float fruitGap = 1.7f;     // free floor between two fruits' footprints
    float obstacleGap = 1.6f;  // between an obstacle's footprint and a fruit's
    float wallGap = 1.4f;      // between a fruit's footprint and the box's edge
    int minFruits = 2, maxFruits = 5;
    int maxObstacles = 3;
    bool onRoutes = false;     // hazards on the routes (see above), obstacleGap then their least room
    float routeOffset = 1.0f;  // how far a hazard may stand off the straight way
};

// Hazards on the routes: 2-8 fruits, 0-4 hazards standing on or near the straight ways.
inline RandomLevelLayout OnRoutes() {
    RandomLevelLayout l;
    l.minFruits = 2;
    l.maxFruits = 8;
    l.maxObstacles = 4;
    l.onRoutes = true;
    l.fruitGap = 1.5f;
    l.wallGap = 1.2f;
    l.obstacleGap = 0.1f;
    l.routeOffset = 1.2f;
    return l;
}

// The hazards: what cuts the rope.
inline bool IsHazard(ObstacleType t) {
    return t == ObstacleType::Bomb || t == ObstacleType::Cutter || t == ObstacleType::Flamethrower ||
           t == ObstacleType::Scissors || t == ObstacleType::CrabHand || t == ObstacleType::SpikeRotator;
}

inline std::string RandomLevel(uint32_t seed, int id = 0, const RandomLevelLayout& layout = {}) {
    std::mt19937 rng(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const Vector3 player{0.0f, 0.0f, layout.zMin + 3.0f};
    const Vector3 spool{0.0f, 0.0f, layout.zMin + 1.0f};

    std::vector<FloorCircle> placed;
    placed.push_back({player.x, player.z, kPlayerFootprintRadius + 1.0f});
    placed.push_back({spool.x, spool.z, 1.2f});

    nlohmann::json fruits = nlohmann::json::array();
    std::vector<FloorCircle> fruitCircles;
    const int fruitCount = layout.minFruits + pick(layout.maxFruits - layout.minFruits + 1);
    for (int tries = 0; static_cast<int>(fruitCircles.size()) < fruitCount && tries < 2000; ++tries) {
        FruitType type;
        do {
            type = static_cast<FruitType>(pick(kFruitTypeCount));
        } while (type == FruitType::Gift);
        const float scale = std::round(uniform(1.0f, 1.4f) * 10.0f) / 10.0f;
        const float r = FruitFootprint(type).radius * scale;
        const Vector3 at{uniform(layout.xMin + layout.wallGap + r, layout.xMax - layout.wallGap - r), 0.0f,
                         uniform(layout.zMin + 4.5f, layout.zMax - layout.wallGap - r)};
        const float yaw = std::round(uniform(0.0f, 360.0f));
        const FloorCircle c = PlaceFootprint(FruitFootprint(type), at, {0, yaw, 0}, scale);
        bool ok = true;
        for (const FloorCircle& o : placed) ok = ok && Clearance(c, o) >= layout.fruitGap;
        if (!ok) continue;
        placed.push_back(c);
        fruitCircles.push_back(c);
        fruits.push_back({{"type", std::string(ToString(type))},
                          {"position", {at.x, 0, at.z}},
                          {"rotation", {0, yaw, 0}},
                          {"scale", scale}});
    }

    nlohmann::json obstacles = nlohmann::json::array();
    const int obstacleCount = pick(layout.maxObstacles + 1);
    int made = 0;
    for (int tries = 0; made < obstacleCount && tries < 2000; ++tries) {
        auto type = static_cast<ObstacleType>(pick(kObstacleTypeCount));
        if (layout.onRoutes && !IsHazard(type)) continue;
        const float yaw = std::round(uniform(0.0f, 360.0f));
        Vector3 at{uniform(layout.xMin + 1.0f, layout.xMax - 1.0f), 0.0f,
                   uniform(layout.zMin + 4.0f, layout.zMax - 1.0f)};
        if (layout.onRoutes && !fruitCircles.empty()) {
            // A point on the way from the spool (or a fruit) to a fruit, a little to one side.
            const int from = pick(static_cast<int>(fruitCircles.size()) + 1) - 1;
            const FloorCircle& to =
                fruitCircles[static_cast<size_t>(pick(static_cast<int>(fruitCircles.size())))];
            const float ax = from < 0 ? spool.x : fruitCircles[static_cast<size_t>(from)].x;
            const float az = from < 0 ? spool.z : fruitCircles[static_cast<size_t>(from)].z;
            const float t = uniform(0.3f, 0.7f), dx = to.x - ax, dz = to.z - az;
            const float len = std::max(std::hypot(dx, dz), 1e-3f),
                        off = uniform(-layout.routeOffset, layout.routeOffset);
            // The footprint's centre is put there: the position is offset from it by the template.
            const FloorCircle probe = PlaceFootprint(ObstacleFootprint(type), {0, 0, 0}, {0, yaw, 0}, 1.0f);
            at = {ax + dx * t - dz / len * off - probe.x, 0.0f, az + dz * t + dx / len * off - probe.z};
        }
        const FloorCircle c = PlaceFootprint(ObstacleFootprint(type), at, {0, yaw, 0}, 1.0f);
        if (c.x - c.radius < layout.xMin || c.x + c.radius > layout.xMax || c.z - c.radius < layout.zMin ||
            c.z + c.radius > layout.zMax)
            continue;
        bool ok = true;
        for (size_t i = 0; i < placed.size(); ++i) ok = ok && Clearance(c, placed[i]) >= layout.obstacleGap;
        if (!ok) continue;
        placed.push_back(c);
        ++made;
        obstacles.push_back({{"type", std::string(ToString(type))},
                             {"position", {at.x, 0, at.z}},
                             {"rotation", {0, yaw, 0}}});
    }

    // A tidy walk: nearest fruit first from the start, a turn and a bit round each.
    float need = std::hypot(player.x - spool.x, player.z - spool.z);
    std::vector<bool> used(fruitCircles.size(), false);
    float x = player.x, z = player.z;
    for (size_t k = 0; k < fruitCircles.size(); ++k) {
        size_t best = 0;
        float bestD = 1e9f;
        for (size_t i = 0; i < fruitCircles.size(); ++i)
            if (!used[i] && std::hypot(fruitCircles[i].x - x, fruitCircles[i].z - z) < bestD) {
                bestD = std::hypot(fruitCircles[i].x - x, fruitCircles[i].z - z);
                best = i;
            }
        used[best] = true;
        need += bestD + 1.15f * 2.0f * 3.14159f * fruitCircles[best].radius;
        x = fruitCircles[best].x;
        z = fruitCircles[best].z;
    }
    const float maxRope = std::clamp(std::round(need * uniform(0.85f, 1.15f)), 6.0f, 80.0f);

    nlohmann::json level = {{"format", 1},
                            {"id", id},
                            {"name", "Random " + std::to_string(seed)},
                            {"theme", 0},
                            {"maxRopeLength", maxRope},
                            {"camera", {{"position", {0, 16, -9}}, {"rotation", {58, 0, 0}}, {"fov", 60}}},
                            {"player",
                             {{"position", {player.x, 0, player.z}},
                              {"rotation", {0, 0, 0}},
                              {"bounds", {layout.xMin, layout.xMax, 0, 0, layout.zMin, layout.zMax}}}},
                            {"spool", {spool.x, 0, spool.z}},
                            {"fruits", fruits},
                            {"obstacles", obstacles}};
    return level.dump(2);
}

}  // namespace pulpline::test
