// Tutorial guides and decorations as the level templates hold them: the arrow meshes reveal from tail
// to tip in proportion to their length; a tutorial becomes a lifted flat path over its points and
// hidden arrows with one trigger volume per arrow but the last; a theme's decorations are placed
// outside the character's box or flat on the floor; and in every shipped level nothing of either is
// anything the rope can touch.
#include "game/content/tutorial_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/decal.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/rope/rope.h"
#include "game/content/decorations_builder.h"
#include "game/content/level_templates.h"
#include "game/core/text_resources.h"
#include "game/effects/christmas_tree_controller.h"
#include "game/effects/parallax_scrolling_controller.h"
#include "game/effects/trigger_scale_change.h"
#include "game/player/player_controller.h"
#include "game/ui/ground_arrow_tutorial_controller.h"
#include "game/ui/tutorial_arrow_step_controller.h"
#include "game/ui/tutorial_step_trigger.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// uv.x grows with the distance walked along the arrow's centre, from 0 at the tail to 1 at the tip.
void ExpectRevealsTailToTip(const Mesh& m, Vector3 tail, Vector3 tip) {
    float lowest = 2.0f, highest = -1.0f;
    Vector3 atLowest, atHighest;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        if (m.uv[i].x < lowest) lowest = m.uv[i].x, atLowest = m.vertices[i];
        if (m.uv[i].x > highest) highest = m.uv[i].x, atHighest = m.vertices[i];
        EXPECT_EQ(m.normals[i], Vector3::up());
        EXPECT_EQ(m.vertices[i].y, 0.0f) << "flat on the floor";
    }
    EXPECT_FLOAT_EQ(lowest, 0.0f);
    EXPECT_FLOAT_EQ(highest, 1.0f);
    EXPECT_LT(Vector3::Distance(atHighest, tip), 1e-4f) << "the tip is revealed last";
    EXPECT_LT(Vector3::Distance(atLowest, tail), 0.2f) << "the tail first";
    // Every triangle faces up (clockwise seen from above).
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
                      c = m.vertices[m.indices[t + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0.0f) << "triangle " << t / 3;
    }
}

TEST(TutorialBuilderTest, ArrowsRevealFromTailToTipInProportionToTheirLength) {
    const auto straight = StraightArrowMesh();
    ExpectRevealsTailToTip(*straight, {0, 0, -0.8f}, {0, 0, 0.8f});
    // Straight: the share revealed is the share of the length, so half way reveals up to z = 0.
    for (size_t i = 0; i < straight->vertices.size(); ++i)
        EXPECT_NEAR(straight->uv[i].x, (straight->vertices[i].z + 0.8f) / 1.6f, 1e-5f);

    // Rotate: from the near side through +x and +z; the head points back toward the near side.
    const auto rotate = RotateArrowMesh();
    // The head carries on along the arc's last piece (24 pieces from -90 degrees to 0.93 pi).
    const float end = 0.93f * Mathf::PI, before = end - (end + 0.5f * Mathf::PI) / 24.0f;
    const Vector3 arcEnd{std::cos(end), 0, std::sin(end)}, previous{std::cos(before), 0, std::sin(before)};
    ExpectRevealsTailToTip(*rotate, {0, 0, -1}, arcEnd + (arcEnd - previous).normalized() * 0.55f);
    // A quarter of the way along lies on the +x side, half way at the far side.
    for (size_t i = 0; i < rotate->vertices.size(); ++i) {
        const Vector3 v = rotate->vertices[i];
        if (std::fabs(rotate->uv[i].x - 0.25f) < 0.02f) {
            EXPECT_GT(v.x, 0.8f);
        }
        if (std::fabs(rotate->uv[i].x - 0.5f) < 0.02f) {
            EXPECT_GT(v.z, 0.6f);
        }
    }
}

class TutorialBuilderScene : public RuntimeTest {};

TEST_F(TutorialBuilderScene, ATutorialBecomesALiftedPathAndHiddenArrowsWithTheirVolumes) {
    TutorialData data;
    data.path = {{0, 0, 1}, {2, 0, 1}, {2, 0, 3}};
    TutorialArrowData first;
    first.type = TutorialArrowKind::Straight;
    first.position = {1, 0, -2};
    first.rotation = {0, 90, 0};
    first.scale = 1.5f;
    first.trigger = TutorialTriggerData{{3, 0, -2}, {2, 1, 1.5f}};
    TutorialArrowData last;
    last.type = TutorialArrowKind::Rotate;
    last.position = {-2, 0, 2};
    data.arrows = {first, last};

    auto root = GameObject::CreateTemplate("Level");
    const TutorialParts parts = BuildTutorial(root.get(), data);
    ASSERT_NE(parts.path, nullptr);
    ASSERT_NE(parts.arrows, nullptr);

    // The path: every point pending, a flat ribbon whose space is lifted just above the floor.
    ASSERT_EQ(parts.path->baseTutorialPoints.size(), 3u);
    EXPECT_EQ(parts.path->baseTutorialPoints[2].pos, (Vector3{2, 0, 3}));
    EXPECT_FALSE(parts.path->baseTutorialPoints[2].isCompleted);
    const LineRenderer* line = parts.path->gameObject()->GetComponentInChildren<LineRenderer>(true);
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->gameObject(), parts.path->gameObject()) << "hiding the line leaves the path running";
    EXPECT_TRUE(line->flat);
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_FALSE(line->castShadows);
    EXPECT_EQ(line->transform()->position(), (Vector3{0, kGroundPathLift, 0}));

    // The arrows: in order, placed, sharing one material that hides them until each reveals a copy.
    const auto& models = parts.arrows->tutorialStepArrowModels;
    ASSERT_EQ(models.size(), 2u);
    EXPECT_FLOAT_EQ(parts.arrows->arrowRevealSpeed, kArrowRevealSpeed);
    EXPECT_EQ(models[0].tutorialStepArrowType, TutorialStepArrowType::Straight);
    EXPECT_EQ(models[1].tutorialStepArrowType, TutorialStepArrowType::Rotate);
    for (const TutorialStepArrowModel& m : models) {
        EXPECT_EQ(m.shaderParameterName, kArrowRevealProperty);
        EXPECT_EQ(m.minValue, 0.0f);
        EXPECT_EQ(m.maxValue, 1.0f);
        const auto* decal = m.obj->GetComponent<Decal>();
        ASSERT_NE(decal, nullptr) << "a floor mark";
        EXPECT_LT(decal->sharedMaterial->GetFloat(kArrowRevealProperty), 0.0f) << "hidden, tail edge too";
    }
    const Transform* arrow = models[0].obj->transform();
    EXPECT_EQ(arrow->position(), (Vector3{1, 0, -2}));
    EXPECT_FLOAT_EQ(arrow->localScale().x, 1.5f);
    EXPECT_NEAR((arrow->rotation() * Vector3::forward()).x, 1.0f, 1e-5f) << "pointing along +x";

    // One trigger volume, the first arrow's; the last has none.
    const std::vector<TutorialStepTrigger*> volumes =
        root->GetComponentsInChildren<TutorialStepTrigger>(true);
    ASSERT_EQ(volumes.size(), 1u);
    const auto* box = volumes[0]->gameObject()->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (Vector3{2, 1, 1.5f}));
    EXPECT_EQ(volumes[0]->transform()->position(), (Vector3{3, 0, -2}));
    EXPECT_EQ(volumes[0]->gameObject()->layer(), TextResources::LAYER_DECOR);

    // Either guide alone.
    auto pathOnly = GameObject::CreateTemplate("PathOnly");
    data.arrows.clear();
    EXPECT_EQ(BuildTutorial(pathOnly.get(), data).arrows, nullptr);
    EXPECT_EQ(pathOnly->GetComponentInChildren<TutorialArrowStepController>(true), nullptr);
}

TEST_F(TutorialBuilderScene, DecorationsStandOutsideTheBoxOrLieFlatAndTheMatListensForTheFeet) {
    LevelData level;
    level.bounds = {-4, 4, 0, 0, -6, 6};
    level.playerPosition = {0.5f, 0, -4.6f};
    ThemeDecorations d;
    d.strip = std::array<Color, 2>{Color::white(), Color::black()};
    d.tree = true;
    d.mat = Color::white();
    auto root = GameObject::CreateTemplate("Level");
    GameObject* player = GameObject::Create("Player", root->transform());
    player->transform()->SetPosition(level.playerPosition);
    auto* controller = player->AddComponent<PlayerController>();
    const DecorationParts parts = BuildDecorations(root.get(), level, d, controller);

    // The band: a floor mark beyond the far edge, wider than the box, scrolling.
    ASSERT_NE(parts.strip, nullptr);
    const Transform* strip = parts.strip->transform();
    EXPECT_NE(parts.strip->gameObject()->GetComponent<Decal>(), nullptr);
    EXPECT_GT(strip->position().z - strip->localScale().z * 0.5f, 6.0f);
    EXPECT_GT(strip->localScale().x, 8.0f);
    EXPECT_FLOAT_EQ(parts.strip->scrollSpeed, kStripScrollSpeed);

    // Trees beyond the band, each with its lights.
    for (const ChristmasTreeController* tree : parts.trees) {
        ASSERT_NE(tree, nullptr);
        EXPECT_GT(tree->transform()->position().z, strip->position().z + strip->localScale().z * 0.5f);
        EXPECT_EQ(tree->lightTrs.size(), 16u);
        EXPECT_EQ(tree->gameObject()->layer(), TextResources::LAYER_DECOR);
    }

    // The mat: a floor mark at the start that grows to 1.35 while layer 7 stands in its volume, and
    // the character's feet on that layer.
    ASSERT_NE(parts.mat, nullptr);
    const GameObject* mat = parts.mat->container.get();
    ASSERT_NE(mat, nullptr);
    EXPECT_NE(mat->GetComponent<Decal>(), nullptr);
    EXPECT_EQ(mat->transform()->position(), (Vector3{0.5f, 0, -4.6f}));
    EXPECT_EQ(parts.mat->targetScale, Vector3::one() * kStartMatGrowth);
    EXPECT_TRUE(parts.mat->gameObject()->GetComponent<BoxCollider>()->isTrigger);
    const Transform* feet = player->transform()->Find("Feet");
    ASSERT_NE(feet, nullptr);
    EXPECT_EQ(feet->gameObject()->layer(), TriggerScaleChange::kTriggerLayer);
    const auto* sensor = feet->GetComponent<SphereCollider>();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(sensor->isTrigger) << "pushes nothing";

    // A theme that names nothing adds nothing.
    auto bare = GameObject::CreateTemplate("Bare");
    const DecorationParts none = BuildDecorations(bare.get(), level, ThemeDecorations{}, nullptr);
    EXPECT_EQ(none.strip, nullptr);
    EXPECT_EQ(none.trees[0], nullptr);
    EXPECT_EQ(none.mat, nullptr);
    EXPECT_EQ(bare->transform()->childCount(), 0);
}

TEST_F(TutorialBuilderScene, InEveryShippedLevelTheGuidesAndDecorationsAreNothingTheRopeTouches) {
    std::vector<LevelData> levels;
    std::vector<ThemeData> themes;
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadLevelSet(std::string(PULPLINE_ASSET_DIR) + "/levels", levels, errors));
    ASSERT_TRUE(LoadThemes(std::string(PULPLINE_ASSET_DIR) + "/themes.json", themes, errors));
    int tutorials = 0, volumes = 0;
    for (const LevelData& level : levels) {
        SCOPED_TRACE(level.file);
        const auto root = BuildLevelTemplate(level, FindTheme(themes, level.theme));
        const Rope* rope = root->GetComponentInChildren<Rope>(true);
        ASSERT_NE(rope, nullptr);
        const std::uint32_t mask = rope->settings.collisionMask;
        for (const Collider* c : root->GetComponentsInChildren<Collider>(true)) {
            const int layer = c->gameObject()->layer();
            EXPECT_EQ(mask & (1u << layer), 0u) << c->gameObject()->name() << " on layer " << layer;
            // Only the character's own body pushes; everything added round it is a trigger.
            if (!c->gameObject()->GetComponent<PlayerController>()) {
                EXPECT_TRUE(c->isTrigger) << c->gameObject()->name();
            }
        }
        // Trees stand wholly outside the box the character and rope work in.
        for (const ChristmasTreeController* tree :
             root->GetComponentsInChildren<ChristmasTreeController>(true)) {
            const Vector3 p = tree->transform()->position();
            EXPECT_TRUE(p.z - 1.1f > level.bounds[5] || p.x + 1.1f < level.bounds[0] ||
                        p.x - 1.1f > level.bounds[1]);
        }
        if (level.tutorial) ++tutorials;
        volumes += static_cast<int>(root->GetComponentsInChildren<TutorialStepTrigger>(true).size());
    }
    EXPECT_EQ(tutorials, 2) << "level 1's path and level 11's arrows";
    EXPECT_EQ(volumes, 4);
}

}  // namespace
}  // namespace pulpline::test
