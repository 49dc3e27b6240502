// The demo scene as a whole: every kind of drawing at once, in one picture (saved with PULPLINE_SHOT_DIR).
#include "backend/gl/demo_scene.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

class DemoLook : public GlSceneTest {};

TEST_F(DemoLook, DrawsEveryKindOfThingWithoutGlErrors) {
    DemoScene::Build();
    Step(30);
    Render(540, 960);
    EXPECT_GT(list_.batches.size(), 3u);
    EXPECT_FALSE(list_.ui.empty());
    EXPECT_FALSE(list_.sprites.empty());
    EXPECT_TRUE(list_.light.shadows);
}

}  // namespace
}  // namespace pulpline::gl::test
