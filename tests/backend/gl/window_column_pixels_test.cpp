// A window wider than 3:4 draws the game in its centred portrait column: the 3D view's viewport and
// the interface are the column's, and the bars beside it are the scene's background, dimmed. A window
// up to 3:4 is drawn whole, as before.
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

const Rgb kGreen{0, 255, 0}, kBlue{0, 0, 255}, kRed{255, 0, 0};

class WindowColumnPixels : public GlSceneTest {
  protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        if (IsSkipped()) return;
        GameObject* g = GameObject::Create("Camera");
        g->set_tag("MainCamera");
        g->transform()->SetPosition({0, 0, -10});
        camera_ = g->AddComponent<Camera>();
        camera_->backgroundColor = Color::green();
        rt.Service<RenderSettings>().fog = false;
        GameObject* box = GameObject::Create("Box");
        auto* r = box->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Box({1, 1, 1});
        r->sharedMaterial = Material::Create("Box", Color::red());
        r->sharedMaterial->unlit = true;
    }
    void ExpectNear(Rgb actual, Rgb expected, int tolerance = 24) {
        EXPECT_LE(Distance(actual, expected), tolerance)
            << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want (" << expected.r
            << ", " << expected.g << ", " << expected.b << ")";
    }
    Camera* camera_ = nullptr;
};

TEST_F(WindowColumnPixels, AWideWindowDrawsTheViewAndTheInterfaceInItsColumnWithBarsBeside) {
    RenderWindow(200, 100);  // the column: x 62 .. 137
    ASSERT_EQ(width_, 200);
    ASSERT_EQ(height_, 100);
    EXPECT_EQ(list_.width, 75);
    EXPECT_EQ(list_.height, 100);
    EXPECT_EQ(list_.viewX, 62);
    const Rgb bar = At(10, 50);
    EXPECT_EQ(Distance(bar, At(190, 50)), 0);
    EXPECT_LT(Brightness(bar), Brightness(kGreen) / 2);  // dimmed
    EXPECT_GT(bar.g, bar.r);                             // but the scene's own colour
    ExpectNear(At(64, 90), kGreen);                      // the background, inside the column
    ExpectNear(At(99, 50), kRed);                        // the box, in the column's middle
    EXPECT_EQ(Distance(At(60, 90), bar), 0);
    EXPECT_EQ(Distance(At(139, 90), bar), 0);

    // An interface image filling the canvas fills the column and nothing beyond it.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->screenMatchMode = CanvasScaleMode::Expand;
    GameObject* fill = GameObject::Create("Fill", canvas->transform());
    fill->AddComponent<RectTransform>()->Fill();
    fill->AddComponent<Image>()->color = Color::blue();
    RenderWindow(200, 100);
    ExpectNear(At(63, 2), kBlue);
    ExpectNear(At(136, 97), kBlue);
    EXPECT_EQ(Distance(At(60, 50), bar), 0);
    EXPECT_EQ(Distance(At(139, 50), bar), 0);
}

TEST_F(WindowColumnPixels, APortraitWindowIsAllView) {
    RenderWindow(90, 120);  // exactly 3:4
    EXPECT_EQ(list_.width, 90);
    EXPECT_EQ(list_.viewX, 0);
    ExpectNear(At(1, 60), kGreen);
    ExpectNear(At(88, 60), kGreen);
    ExpectNear(At(45, 60), kRed);
}

}  // namespace
}  // namespace pulpline::gl::test
