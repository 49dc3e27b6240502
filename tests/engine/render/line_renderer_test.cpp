// LineRenderer: the point list a path is drawn from — its count, single points, and the renderer's place
// in the draw list following its object's activation.
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/render/render_registry.h"
#include "tests/support/recorder.h"

namespace pulpline {
namespace {

class LineRendererTest : public test::RuntimeTest {};

TEST_F(LineRendererTest, PointCountGrowsWithOriginPointsAndShrinksKeepingTheFirst) {
    auto* line = GameObject::Create("Path")->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 0);

    line->set_positionCount(3);
    ASSERT_EQ(line->positionCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line->GetPosition(i), Vector3::zero());
    line->SetPosition(0, {1, 2, 3});
    line->SetPosition(2, {4, 5, 6});
    line->SetPosition(3, {9, 9, 9});   // past the end: ignored
    line->SetPosition(-1, {9, 9, 9});  // before the start: ignored
    EXPECT_EQ(line->GetPosition(0), (Vector3{1, 2, 3}));
    EXPECT_EQ(line->GetPosition(2), (Vector3{4, 5, 6}));
    EXPECT_EQ(line->GetPosition(3), Vector3::zero());

    line->set_positionCount(2);  // a path dropping its last point keeps the ones before
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), (Vector3{1, 2, 3}));
    EXPECT_EQ(line->GetPosition(2), Vector3::zero());

    line->set_positionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_TRUE(line->positions().empty());
}

TEST_F(LineRendererTest, ShrinkingAndRegrowingReusesItsStorage) {
    auto* line = GameObject::Create("Path")->AddComponent<LineRenderer>();
    line->set_positionCount(8);
    const Vector3* storage = line->positions().data();
    for (int count : {4, 0, 8, 1, 6}) {
        line->set_positionCount(count);
        line->SetPosition(0, {1, 0, 0});
        if (count > 0) {
            EXPECT_EQ(line->positions().data(), storage) << count;
        }
    }
}

// A path shows and hides by its object: the draw list holds the line only while the object is active.
TEST_F(LineRendererTest, DrawnOnlyWhileItsObjectIsActive) {
    GameObject* g = GameObject::Create("Path");
    auto* line = g->AddComponent<LineRenderer>();
    auto listed = [&] {
        const auto& all = RenderRegistry::Current()->lineRenderers;
        return std::find(all.begin(), all.end(), line) != all.end();
    };
    EXPECT_TRUE(listed());
    g->SetActive(false);
    EXPECT_FALSE(listed());
    line->set_positionCount(2);  // points can change while hidden
    line->SetPosition(1, {0, 0, 5});
    g->SetActive(true);
    EXPECT_TRUE(listed());
    EXPECT_EQ(line->GetPosition(1), (Vector3{0, 0, 5}));
}

}  // namespace
}  // namespace pulpline
