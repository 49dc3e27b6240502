// Hazard reach marks: every hazard shows the floor area its colliders reach, as decals that lie on the
// floor within its footprint (at any placement, turn and scale), reach that footprint's edge, and are
// nothing the rope or the character can meet: no collider, the decoration layer.
#include "game/content/hazard_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/decal.h"
#include "engine/render/mesh.h"
#include "game/content/floor_reach.h"
#include "game/content/obstacle_templates.h"
#include "game/core/level_file.h"
#include "game/core/text_resources.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

class HazardMarksTest : public RuntimeTest {};

TEST_F(HazardMarksTest, EveryHazardsMarksLieInItsFootprintReachItsEdgeAndCollideWithNothing) {
    const Vector3 position{1.5f, 0.0f, -2.0f}, rotation{0.0f, 37.0f, 0.0f};
    for (float scale : {1.0f, 1.6f}) {
        for (int i = 0; i < kObstacleTypeCount; ++i) {
            const auto type = static_cast<ObstacleType>(i);
            SCOPED_TRACE(std::string(ToString(type)) + " at scale " + std::to_string(scale));
            std::unique_ptr<GameObject> tpl = BuildObstacleTemplate(type);
            tpl->transform()->SetPosition(position);
            tpl->transform()->SetLocalEulerAngles(rotation);
            tpl->transform()->SetLocalScale(Vector3::one() * scale);
            const FloorCircle foot = PlaceFootprint(ObstacleFootprint(type), position, rotation, scale);

            int fills = 0, rims = 0;
            float furthest = 0.0f;
            for (const Decal* d : tpl->GetComponentsInChildren<Decal>(true)) {
                const GameObject& g = *d->gameObject();
                fills += g.name() == kHazardFillName;
                rims += g.name() == kHazardRimName;
                EXPECT_EQ(g.layer(), TextResources::LAYER_DECOR);
                EXPECT_TRUE(g.GetComponentsInChildren<Collider>(true).empty());
                ASSERT_TRUE(d->mesh);
                for (const Vector3& v : d->mesh->vertices) {
                    const Vector3 w = d->transform()->TransformPoint(v);
                    EXPECT_NEAR(w.y, 0.0f, 1e-4f);
                    const float from = std::hypot(w.x - foot.x, w.z - foot.z);
                    EXPECT_LE(from, foot.radius + 1e-3f);
                    furthest = std::max(furthest, from);
                }
            }
            if (HazardMarkHolder(type)) {
                EXPECT_EQ(fills, 1);
                EXPECT_EQ(rims, 1);
                // The mark is the colliders' real reach, not a token: it meets the footprint's edge.
                EXPECT_GE(furthest, foot.radius - 0.03f * scale);
            } else {
                EXPECT_EQ(fills + rims, 0);  // a prop shows its own extent
            }
        }
    }
}

TEST_F(HazardMarksTest, MarksGoWithThePartThatHidesOrGoesOutWhenTheLevelIsWon) {
    for (ObstacleType type : {ObstacleType::Flamethrower, ObstacleType::CrabHand, ObstacleType::Cutter}) {
        SCOPED_TRACE(std::string(ToString(type)));
        std::unique_ptr<GameObject> tpl = BuildObstacleTemplate(type);
        for (const Decal* d : tpl->GetComponentsInChildren<Decal>(true)) {
            const Transform* holder = d->transform()->parent();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->gameObject()->name(), HazardMarkHolder(type));
        }
    }
}

TEST(ConvexOutlineTest, KeepsTheCornersCounterClockwiseAndDropsWhatLiesInside) {
    const std::vector<Vector2> hull =
        ConvexOutline({{1, 1}, {0, 0}, {0.5f, 0.5f}, {1, 0}, {0, 1}, {0.5f, 0}, {0, 0}, {0.2f, 0.7f}});
    ASSERT_EQ(hull.size(), 4u);
    double area = 0.0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Vector2 a = hull[i], b = hull[(i + 1) % hull.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    EXPECT_NEAR(area * 0.5, 1.0, 1e-6);  // positive: counter-clockwise with z up
    EXPECT_EQ(ConvexOutline({{2, 3}, {2, 3}}).size(), 1u);
}

}  // namespace
}  // namespace pulpline::test
