// The shipped levels and themes: they load without a problem, follow the level ramp (one fruit
// first, each obstacle kind introduced alone, a gift level, the winter props), leave the rope room
// to pass every obstacle, give it enough length for the walk that wraps every fruit, and frame the
// whole play area at phone size with every fruit readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {
namespace {

constexpr float kRopeRoom = 1.5f;  // free floor between an obstacle's footprint and a fruit's
constexpr float kLoopGap = 0.3f;   // the walk circles a fruit this far outside its footprint
constexpr float kRayRoom = 0.6f;   // a rope pulled straight from the spool to a fruit misses obstacles
constexpr int kPortraitWidth = 540, kPortraitHeight = 960;

struct Shipped {
    std::vector<LevelData> levels;
    std::vector<ThemeData> themes;
};

const Shipped& Load() {
    static const Shipped shipped = [] {
        Shipped s;
        std::vector<std::string> errors;
        const std::string assets = PULPLINE_ASSET_DIR;
        EXPECT_TRUE(LoadLevelSet(assets + "/levels", s.levels, errors));
        EXPECT_TRUE(LoadThemes(assets + "/themes.json", s.themes, errors));
        EXPECT_EQ(errors, std::vector<std::string>{});
        return s;
    }();
    return shipped;
}

std::set<ObstacleType> KindsOf(const LevelData& level) {
    std::set<ObstacleType> kinds;
    for (const ObstaclePlacementData& o : level.obstacles) kinds.insert(o.type);
    return kinds;
}

// The walk that wraps every fruit once, in the file's order: from the spool to the start, then to
// each fruit's loop and once round it.
float WrapWalk(const LevelData& level) {
    float length = std::hypot(level.spool.x - level.playerPosition.x, level.spool.z - level.playerPosition.z);
    FloorCircle from{level.playerPosition.x, level.playerPosition.z, 0.0f};
    for (const FruitPlacementData& f : level.fruits) {
        FloorCircle loop = PlacedFootprint(f);
        loop.radius += kLoopGap;
        length += std::max(0.0f, Clearance(from, loop)) + 2.0f * Mathf::PI * loop.radius;
        from = loop;
    }
    return length;
}

float SegmentDistance(float px, float pz, Vector3 a, Vector3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    const float t = len2 > 0.0f ? std::clamp(((px - a.x) * dx + (pz - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (a.x + t * dx), pz - (a.z + t * dz));
}

TEST(ShippedLevelsTest, LoadCleanWithEveryThemeTheyName) {
    const Shipped& s = Load();
    ASSERT_GE(s.levels.size(), 12u);
    ASSERT_GE(s.themes.size(), 3u);
    std::set<std::string> themeNames;
    for (const ThemeData& t : s.themes) themeNames.insert(t.name);
    for (const char* name : {"Peach", "Mint", "Winter"}) EXPECT_TRUE(themeNames.count(name)) << name;
    for (const LevelData& level : s.levels) {
        SCOPED_TRACE(level.file);
        bool found = false;
        for (const ThemeData& t : s.themes) found = found || t.id == level.theme;
        EXPECT_TRUE(found) << "theme " << level.theme;
    }
}

TEST(ShippedLevelsTest, FollowTheRamp) {
    const std::vector<LevelData>& l = Load().levels;
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[0].fruits.size(), 1u);
    EXPECT_TRUE(l[0].obstacles.empty());
    EXPECT_EQ(l[1].fruits.size(), 2u);
    EXPECT_EQ(l[2].fruits.size(), 3u);
    // A shorter rope for the walk than the levels before it.
    EXPECT_LT(l[2].maxRopeLength / WrapWalk(l[2]), l[1].maxRopeLength / WrapWalk(l[1]));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(l[i].obstacles.empty()) << i;
    EXPECT_EQ(KindsOf(l[3]), std::set<ObstacleType>{ObstacleType::Normal});
    EXPECT_TRUE(l[4].gift);
    EXPECT_EQ(l[4].fruits.size(), 4u);  // three fruits and the gift box
    // Each hazard introduced alone, in the ramp's order.
    const ObstacleType introduced[] = {ObstacleType::Bomb,         ObstacleType::Cutter,
                                       ObstacleType::Scissors,     ObstacleType::CrabHand,
                                       ObstacleType::Flamethrower, ObstacleType::SpikeRotator};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(KindsOf(l[5 + i]), std::set<ObstacleType>{introduced[i]}) << 5 + i;
    // The spike rotator's path runs between two of them.
    EXPECT_EQ(l[10].obstacles.size(), 2u);
    const LevelData& winter = l[11];
    EXPECT_EQ(KindsOf(winter), (std::set<ObstacleType>{ObstacleType::Snowman, ObstacleType::PalmTree,
                                                       ObstacleType::TrashCan}));
    EXPECT_EQ(winter.fruits.size(), 5u);
    const ThemeData* theme = FindTheme(Load().themes, winter.theme);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name, "Winter");
    for (const LevelData& level : l) EXPECT_EQ(level.gift, &level == &l[4]) << level.file;
}

TEST(ShippedLevelsTest, LeaveTheRopeRoomAndLengthForTheWalk) {
    for (const LevelData& level : Load().levels) {
        SCOPED_TRACE(level.file);
        const FloorCircle player{level.playerPosition.x, level.playerPosition.z, kPlayerFootprintRadius};
        // The spool stands just behind the start, out of the character's box.
        EXPECT_LT(level.spool.z, level.bounds[4]);
        EXPECT_LT(level.spool.z, level.playerPosition.z);
        EXPECT_LE(std::hypot(level.spool.x - player.x, level.spool.z - player.z), 2.5f);
        for (const FruitPlacementData& f : level.fruits) {
            EXPECT_GE(f.scale, 1.5f);
            EXPECT_LE(f.scale, 2.0f);
        }
        for (size_t j = 0; j < level.obstacles.size(); ++j) {
            const FloorCircle o = PlacedFootprint(level.obstacles[j]);
            EXPECT_GE(Clearance(o, player), kRopeRoom) << "obstacle " << j;
            for (size_t i = 0; i < level.fruits.size(); ++i) {
                EXPECT_GE(Clearance(o, PlacedFootprint(level.fruits[i])), kRopeRoom) << j << " " << i;
                EXPECT_GE(SegmentDistance(o.x, o.z, level.spool, level.fruits[i].position) - o.radius,
                          kRayRoom)
                    << j << " " << i;
            }
        }
        // Squeezing needs the rope at its cap, and a wrap draws the rope tighter than the walk: the cap
        // is reached as the last loop closes (measured: the rope lies at about 0.85 of this walk).
        const float walk = WrapWalk(level);
        EXPECT_GE(level.maxRopeLength, 0.75f * walk) << walk;
        EXPECT_LE(level.maxRopeLength, 0.95f * walk) << walk;
    }
}

class ShippedLevelsViewTest : public ::testing::Test {
  protected:
    static RuntimeConfig Portrait() {
        RuntimeConfig c;
        c.screenWidth = kPortraitWidth;
        c.screenHeight = kPortraitHeight;
        return c;
    }
    Runtime rt{Portrait()};
};

TEST_F(ShippedLevelsViewTest, TheCameraFramesThePlayAreaWithEveryFruitReadable) {
    GameObject* rig = GameObject::Create("Camera");
    Camera* camera = rig->AddComponent<Camera>();
    for (const LevelData& level : Load().levels) {
        SCOPED_TRACE(level.file);
        EXPECT_GE(level.cameraRotation.x, 55.0f);
        EXPECT_LE(level.cameraRotation.x, 65.0f);
        rig->transform()->SetPosition(level.cameraPosition);
        rig->transform()->SetEulerAngles(level.cameraRotation);
        camera->fieldOfView = level.cameraFov;
        auto onScreen = [&](Vector3 p, const char* what) {
            const Vector3 s = camera->WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0.0f) << what;
            EXPECT_TRUE(s.x >= 0 && s.x <= kPortraitWidth && s.y >= 0 && s.y <= kPortraitHeight)
                << what << " at " << s.x << ", " << s.y;
        };
        const std::array<float, 6>& b = level.bounds;
        for (float x : {b[0], b[1]})
            for (float z : {b[4], b[5]}) onScreen({x, 0, z}, "a corner of the box");
        onScreen(level.spool, "the spool");
        for (const FruitPlacementData& f : level.fruits) {
            const FloorCircle c = PlacedFootprint(f);
            const Vector3 left = camera->WorldToScreenPoint({c.x - c.radius, 0, c.z});
            const Vector3 right = camera->WorldToScreenPoint({c.x + c.radius, 0, c.z});
            EXPECT_GE(right.x - left.x, 60.0f) << ToString(f.type);
        }
    }
}

// The examples of docs/levels.md load as they are.
TEST(ShippedLevelsTest, TheFormatPagesExamplesAreValid) {
    std::ifstream in(std::string(PULPLINE_ASSET_DIR) + "/../docs/levels.md");
    ASSERT_TRUE(in);
    std::vector<std::string> blocks;
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "```json") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            blocks.push_back(block);
        } else if (inside) {
            block += line + "\n";
        }
    }
    ASSERT_EQ(blocks.size(), 5u);
    std::vector<std::string> errors;
    LevelData level;
    EXPECT_TRUE(ParseLevel(blocks[0], "example 1", level, errors));
    EXPECT_TRUE(ParseLevel(blocks[1], "example 2", level, errors));
    // The moving obstacle, as one more obstacle of the first example.
    nlohmann::json withMover = nlohmann::json::parse(blocks[0]);
    withMover["obstacles"] = nlohmann::json::array({nlohmann::json::parse(blocks[2])});
    EXPECT_TRUE(ParseLevel(withMover.dump(), "moving obstacle example", level, errors));
    EXPECT_FALSE(level.obstacles.empty() || level.obstacles[0].route.empty());
    EXPECT_TRUE(ParseLevel(blocks[3], "tutorial example", level, errors));
    EXPECT_TRUE(level.tutorial.has_value());
    std::vector<ThemeData> themes;
    EXPECT_TRUE(ParseThemes(blocks[4], "themes example", themes, errors));
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_TRUE(themes[1].decorations.tree);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace pulpline
