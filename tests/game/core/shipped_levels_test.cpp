// The shipped levels and themes: they load without a problem, follow the level ramp (one fruit
// first, each hazard introduced alone, a gift level every five, the winter props among a hazard, mixes
// of four to eight fruits after that, every theme in use), give the rope enough length for the walk
// that wraps every fruit, and frame the whole play area at phone size with every fruit and hazard
// readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "game/content/element_templates.h"
#include "game/core/level_file.h"
#include "game/core/text_resources.h"
#include "game/core/theme_file.h"

namespace pulpline {
namespace {

constexpr float kLoopGap = 0.3f;  // the walk circles a fruit this far outside its footprint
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

TEST(ShippedLevelsTest, LoadCleanWithEveryThemeTheyNameAndEveryThemeInUse) {
    const Shipped& s = Load();
    ASSERT_EQ(s.levels.size(), 30u);
    ASSERT_GE(s.themes.size(), 5u);
    std::set<std::string> themeNames;
    for (const ThemeData& t : s.themes) themeNames.insert(t.name);
    for (const char* name : {"Peach", "Mint", "Winter"}) EXPECT_TRUE(themeNames.count(name)) << name;
    std::map<int, int> uses;
    for (const LevelData& level : s.levels) {
        SCOPED_TRACE(level.file);
        bool found = false;
        for (const ThemeData& t : s.themes) found = found || t.id == level.theme;
        EXPECT_TRUE(found) << "theme " << level.theme;
        ++uses[level.theme];
    }
    for (const ThemeData& t : s.themes) EXPECT_GE(uses[t.id], 4) << t.name;
}

int FruitsBesidesTheGift(const LevelData& level) {
    return static_cast<int>(
        std::count_if(level.fruits.begin(), level.fruits.end(),
                      [](const FruitPlacementData& f) { return f.type != FruitType::Gift; }));
}

bool IsProp(ObstacleType t) {
    return t == ObstacleType::Normal || t == ObstacleType::Snowman || t == ObstacleType::PalmTree ||
           t == ObstacleType::TrashCan;
}

TEST(ShippedLevelsTest, FollowTheRamp) {
    const std::vector<LevelData>& l = Load().levels;
    ASSERT_EQ(l.size(), 30u);
    EXPECT_EQ(l[0].fruits.size(), 1u);
    EXPECT_TRUE(l[0].obstacles.empty());
    EXPECT_EQ(l[1].fruits.size(), 2u);
    EXPECT_EQ(l[2].fruits.size(), 3u);
    // A shorter rope for the walk than the levels before it.
    EXPECT_LT(l[2].maxRopeLength / WrapWalk(l[2]), l[1].maxRopeLength / WrapWalk(l[1]));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(l[i].obstacles.empty()) << i;
    EXPECT_EQ(KindsOf(l[3]), std::set<ObstacleType>{ObstacleType::Normal});
    EXPECT_EQ(l[4].fruits.size(), 4u);  // three fruits and the gift box
    // Each hazard introduced alone, in the ramp's order.
    const ObstacleType introduced[] = {ObstacleType::Bomb,         ObstacleType::Cutter,
                                       ObstacleType::Scissors,     ObstacleType::CrabHand,
                                       ObstacleType::Flamethrower, ObstacleType::SpikeRotator};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(KindsOf(l[5 + i]), std::set<ObstacleType>{introduced[i]}) << 5 + i;
    // The spike rotator's path runs between two of them.
    EXPECT_EQ(l[10].obstacles.size(), 2u);
    // The winter finale of the first twelve: its props among five fruits, and a hazard.
    const LevelData& winter = l[11];
    const std::set<ObstacleType> kinds = KindsOf(winter);
    for (ObstacleType prop : {ObstacleType::Snowman, ObstacleType::PalmTree, ObstacleType::TrashCan})
        EXPECT_TRUE(kinds.count(prop)) << ToString(prop);
    EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [](ObstacleType t) { return !IsProp(t); }));
    EXPECT_EQ(winter.fruits.size(), 5u);
    const ThemeData* theme = FindTheme(Load().themes, winter.theme);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name, "Winter");
    // After the twelve: mixes of four to eight fruits among two or more obstacles, hazards among them,
    // themes rotating.
    for (size_t i = 12; i < l.size(); ++i) {
        SCOPED_TRACE(l[i].file);
        EXPECT_GE(FruitsBesidesTheGift(l[i]), 4);
        EXPECT_LE(FruitsBesidesTheGift(l[i]), 8);
        EXPECT_GE(l[i].obstacles.size(), 2u);
        EXPECT_GE(std::count_if(l[i].obstacles.begin(), l[i].obstacles.end(),
                                [](const ObstaclePlacementData& o) { return !IsProp(o.type); }),
                  1);
        EXPECT_NE(l[i].theme, l[i - 1].theme);
    }
    // A gift level at 5, then every five from 15.
    for (size_t i = 0; i < l.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        EXPECT_EQ(l[i].gift, number == 5 || (number >= 15 && number % 5 == 0)) << l[i].file;
    }
}

TEST(ShippedLevelsTest, GiveTheRopeLengthForTheWalk) {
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

// A hazard's body as the level's camera shows it on a portrait phone: the box round every mesh of its
// template placed as the level places it, projected, and its narrower side taken.
float NarrowSideOnScreen(const Camera& camera, const ObstaclePlacementData& o) {
    GameObject* clone = Instantiate(ElementTemplates::Get().obstacle(o.type));
    clone->transform()->SetPosition(o.position);
    clone->transform()->SetEulerAngles(o.rotation);
    clone->transform()->SetLocalScale(Vector3::one() * o.scale);
    float x0 = Mathf::Infinity, x1 = -Mathf::Infinity, y0 = Mathf::Infinity, y1 = -Mathf::Infinity;
    for (const MeshRenderer* r : clone->GetComponentsInChildren<MeshRenderer>(false)) {
        if (r->gameObject()->layer() == TextResources::LAYER_DECOR) continue;  // its reach drawn on the floor
        const RenderBounds b = r->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 e{corner & 1 ? b.extents.x : -b.extents.x, corner & 2 ? b.extents.y : -b.extents.y,
                            corner & 4 ? b.extents.z : -b.extents.z};
            const Vector3 s = camera.WorldToScreenPoint(b.center + e);
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
    }
    DestroyImmediate(clone);
    return std::min(x1 - x0, y1 - y0);
}

TEST_F(ShippedLevelsViewTest, EveryHazardIsBigEnoughToReadAtPhoneSize) {
    GameObject* rig = GameObject::Create("Camera");
    Camera* camera = rig->AddComponent<Camera>();
    for (const LevelData& level : Load().levels) {
        SCOPED_TRACE(level.file);
        rig->transform()->SetPosition(level.cameraPosition);
        rig->transform()->SetEulerAngles(level.cameraRotation);
        camera->fieldOfView = level.cameraFov;
        for (const ObstaclePlacementData& o : level.obstacles)
            if (!IsProp(o.type)) {
                EXPECT_GE(NarrowSideOnScreen(*camera, o), 50.0f) << ToString(o.type);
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
    ASSERT_EQ(blocks.size(), 6u);
    std::vector<std::string> errors;
    LevelData level;
    EXPECT_TRUE(ParseLevel(blocks[0], "example 1", level, errors));
    EXPECT_TRUE(ParseLevel(blocks[1], "example 2", level, errors));
    // The layout's example is the shipped file itself.
    std::ifstream shipped(std::string(PULPLINE_ASSET_DIR) + "/levels/002.json");
    EXPECT_EQ(blocks[2], std::string(std::istreambuf_iterator<char>(shipped), {}));
    // The moving obstacle, as one more obstacle of the first example.
    nlohmann::json withMover = nlohmann::json::parse(blocks[0]);
    withMover["obstacles"] = nlohmann::json::array({nlohmann::json::parse(blocks[3])});
    EXPECT_TRUE(ParseLevel(withMover.dump(), "moving obstacle example", level, errors));
    EXPECT_FALSE(level.obstacles.empty() || level.obstacles[0].route.empty());
    EXPECT_TRUE(ParseLevel(blocks[4], "tutorial example", level, errors));
    EXPECT_TRUE(level.tutorial.has_value());
    std::vector<ThemeData> themes;
    EXPECT_TRUE(ParseThemes(blocks[5], "themes example", themes, errors));
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_TRUE(themes[1].decorations.tree);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace pulpline
