// Level files: one JSON file per level, a level set is a folder of them (docs/levels.md has the
// format). This module only reads and validates: it turns text into plain records and lists every
// problem as one line "FILE: FIELD: expected ..., found ...", the file's name and its text escaped.
// It holds no engine objects and needs nothing but nlohmann/json, engine/math, engine/io's bounded read
// and the escaping of engine/log, so it can be fuzzed on its own.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"
#include "game/core/data_file_limits.h"
#include "game/core/fruit_type.h"
#include "game/core/obstacle_type.h"

namespace pulpline {

// The format versions this build reads.
inline constexpr int kLevelFormatVersion = 1;
// Larger level and theme files are refused without being read.
inline constexpr std::uintmax_t kMaxDataFileBytes = 1024 * 1024;
// Problems listed per file; the rest are counted in one last line.
inline constexpr int kMaxProblemsPerFile = 100;

inline constexpr size_t kMaxRoutePoints = 8;
inline constexpr float kDefaultRouteSpeed = 1.5f;

struct PlacementData {
    Vector3 position;  // world units
    Vector3 rotation;  // Euler degrees
};

struct FruitPlacementData {
    FruitType type = FruitType::Banana;
    Vector3 position;
    Vector3 rotation;
    float scale = 1.0f;  // a multiple of the template's size, 0.1 to 5
};

struct ObstaclePlacementData {
    ObstacleType type = ObstacleType::Normal;
    Vector3 position;
    Vector3 rotation;
    float scale = 1.0f;
    // A moving obstacle walks from `position` through these points and back again, for ever, at
    // `routeSpeed` units a second; none: it stands still.
    std::vector<Vector3> route;
    float routeSpeed = kDefaultRouteSpeed;
};

// A level's tutorial guides. The step arrows' kinds are named as the game's arrow types are (the
// content maps one onto the other); this module keeps to plain records.
enum class TutorialArrowKind { Straight = 0, Rotate = 1 };
template <>
struct EnumNames<TutorialArrowKind> {
    static constexpr std::array<std::string_view, 2> names = {"Straight", "Rotate"};
};

// Fruits, obstacles and fireworks a level may hold at most: far more than a level for a phone's screen
// ever needs, and few enough that loading one stays quick.
inline constexpr size_t kMaxLevelElements = 256;

// Path points and arrows a level may hold at most.
inline constexpr size_t kMaxTutorialPathPoints = 64;
inline constexpr size_t kMaxTutorialArrows = 16;

// A trigger volume: an axis-aligned box, centre and full size in world units.
struct TutorialTriggerData {
    Vector3 position;
    Vector3 size;
};

struct TutorialArrowData {
    TutorialArrowKind type = TutorialArrowKind::Straight;
    Vector3 position;  // on the floor; the arrow points along its local +z
    Vector3 rotation;  // Euler degrees
    float scale = 1.0f;
    // The volume whose entry reveals the next arrow; every arrow but the last has one.
    std::optional<TutorialTriggerData> trigger;
};

struct TutorialData {
    std::vector<Vector3> path;  // the ground path's points, in walking order
    std::vector<TutorialArrowData> arrows;
};

struct LevelData {
    std::string file;              // the label problems were reported under (the file's path)
    std::filesystem::path source;  // the file it was read from by LoadLevelSet; empty otherwise
    int id = -1;                   // -1 until read
    std::string name;
    bool gift = false;
    int giftId = -1;
    float endDelay = 1.0f;  // seconds
    int theme = 0;
    float maxRopeLength = 0.0f;
    float light = 0.6f;
    Vector3 cameraPosition, cameraRotation;
    float cameraFov = 60.0f;  // degrees, vertical
    Vector3 playerPosition, playerRotation;
    std::array<float, 6> bounds{};  // xMin, xMax, yMin, yMax, zMin, zMax
    Vector3 spool;
    std::vector<PlacementData> fireworks;
    std::vector<FruitPlacementData> fruits;
    std::vector<ObstaclePlacementData> obstacles;
    std::optional<TutorialData> tutorial;
};

// Parses and validates one level file's text. `fileLabel` starts every problem line. Returns true
// when there is no problem; otherwise appends every problem found (all of them, up to
// kMaxProblemsPerFile) and `out` holds what could be read.
bool ParseLevel(std::string_view text, const std::string& fileLabel, LevelData& out,
                std::vector<std::string>& errors);

// Reads every "*.json" regular file directly in `dir` as a level and checks the set: at least one
// level, ids exactly 0 .. count - 1. Returns true with `out` sorted by id, or false with `out` empty
// and the problems of every file and of the set appended to `errors`.
bool LoadLevelSet(const std::filesystem::path& dir, std::vector<LevelData>& out,
                  std::vector<std::string>& errors);

// An element's footprint on the floor at scale 1: a circle of `radius` whose centre lies `forward`
// units ahead of the element's origin along its local +z. It covers every collider the rope can
// touch, moving parts at their furthest (a spinner's sweep, the crab hand's strike, the flame).
struct Footprint {
    float radius = 0.0f;
    float forward = 0.0f;
};
Footprint FruitFootprint(FruitType type);
Footprint ObstacleFootprint(ObstacleType type);
// The character standing at its start.
inline constexpr float kPlayerFootprintRadius = 0.4f;

// A footprint placed on the floor: centre (x, z) and radius, in world units.
struct FloorCircle {
    float x = 0.0f, z = 0.0f, radius = 0.0f;
};
FloorCircle PlaceFootprint(Footprint footprint, Vector3 position, Vector3 rotation, float scale);
FloorCircle PlacedFootprint(const FruitPlacementData& fruit);
FloorCircle PlacedFootprint(const ObstaclePlacementData& obstacle);
// Free floor between two circles (negative when they overlap).
float Clearance(const FloorCircle& a, const FloorCircle& b);

}  // namespace pulpline
