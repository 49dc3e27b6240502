// What each step of the quality ladder draws, checked on pixels: the same scene in the same place with
// its shadow, at fewer pixels scaled up to the frame, and the interface over it at the frame's own
// pixels, exactly as at full quality.
#include <cmath>

#include "backend/gl/quality_ladder.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_layout.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

// Both sides divide by 2 and by 3, so the steps' scales of 1, 2/3, 1/2 and 1/3 give whole scene
// sizes: 240x360, 160x240, 120x180 and 80x120. A new size should keep this, as one test expects
// exactly kWidth / 3.
constexpr int kWidth = 240, kHeight = 360;

class QualityPixels : public GlSceneTest {
  protected:
    // A white floor under a red box lit from above and behind, seen from above.
    void BuildScene() {
        GameObject* cam = GameObject::Create("Camera");
        cam->set_tag("MainCamera");
        // The tiny z offset keeps the view from being exactly vertical, where looking at the
        // origin would leave the camera's roll undecided.
        cam->transform()->SetPosition({0, 12, -0.01f});
        cam->transform()->LookAt({0, 0, 0});
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 50.0f;
        camera->backgroundColor = Color::black();
        rt.Service<RenderSettings>().fog = false;
        GameObject* light = GameObject::Create("Light");
        light->transform()->SetEulerAngles({50, 0, 0});
        light->AddComponent<Light>()->shadowStrength = 0.8f;
        GameObject* floor = GameObject::Create("Floor");
        auto* f = floor->AddComponent<MeshRenderer>();
        f->mesh = Mesh::Plane(20, 20);
        f->sharedMaterial = Material::Create("Floor", Color::white());
        // The box is then the only caster, so a dark patch on the floor can only be its shadow.
        f->castShadows = false;
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition({0, 1, 0});
        auto* b = box->AddComponent<MeshRenderer>();
        b->mesh = Mesh::Box({1, 2, 1});
        b->sharedMaterial = Material::Create("Box", Color::red());
    }
    // Projects a world point into the frame and reads that pixel, so BuildScene and Render must
    // come first. The pixel shows whatever is nearest the camera there.
    Rgb Seen(Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Null until BuildScene sets it; the interface test makes its own camera and leaves this one
    // unset.
    Camera* camera = nullptr;
};

TEST_F(QualityPixels, EveryStepDrawsTheSceneInPlaceWithItsShadowAtItsOwnPixels) {
    BuildScene();
    for (size_t step = 0; step < kQualitySteps.size(); ++step) {
        QualityLadder ladder;
        ladder.Pin(static_cast<int>(step));
        // A screen of three pixels per point, as a phone's.
        const RenderQuality quality = ladder.QualityFor(3.0f);
        renderer_.SetQuality(quality);
        Render(kWidth, kHeight);
        SCOPED_TRACE(kQualitySteps[step].name);
        EXPECT_EQ(width_, kWidth);
        EXPECT_EQ(height_, kHeight);
        // The frame keeps its size while the scene shrinks. Rounding matters because a float
        // product may land just under the whole number.
        EXPECT_EQ(renderer_.sceneWidth(), static_cast<int>(std::lround(kWidth * quality.scale)));
        EXPECT_EQ(renderer_.sceneHeight(), static_cast<int>(std::lround(kHeight * quality.scale)));
        // With multisampling on, the sample count is not asserted, as it depends on what the
        // driver offers.
        if (!quality.multisample) {
            EXPECT_EQ(renderer_.samples(), 0);
        }
        const Rgb top = Seen({0, 2, 0});
        // Both limits are needed: the black background would fail the first, and a bright white
        // floor would pass it but fail the second.
        EXPECT_GT(top.r, 150);
        EXPECT_LT(top.g + top.b, 120) << "the box's top is red at the box's place";
        // The box is 2 high and its far side is at z 0.5. Light falling at 50 degrees throws a
        // shadow 2 / tan 50 long, about 1.7, so it reaches z 2.2 and covers 1.3. The point at -1.6
        // is on the lit side, and the box hides neither from the camera.
        const int shaded = Brightness(Seen({0, 0, 1.3f})), open = Brightness(Seen({0, 0, -1.6f}));
        EXPECT_LT(shaded, open - 60) << "shadow " << shaded << " vs open floor " << open;
    }
}

TEST_F(QualityPixels, TheInterfaceOverAScaledSceneIsDrawnAtTheFramesOwnPixels) {
    GameObject* cam = GameObject::Create("Camera");
    cam->set_tag("MainCamera");
    cam->AddComponent<Camera>()->backgroundColor = Color::black();
    rt.Service<RenderSettings>().fog = false;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* label = GameObject::Create("Label", canvas->transform());
    auto* r = label->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = {0.5f, 0.5f};
    r->sizeDelta = {900, 200};
    auto* text = label->AddComponent<Text>();
    text->text = "Sharp 123";
    text->fontSize = 120.0f;

    renderer_.SetQuality({});
    Render(kWidth, kHeight);
    // Copied because the second Render replaces the pixels that At reads.
    const std::vector<uint8_t> full = pixels_;
    renderer_.SetQuality({1.0f / 3.0f, 1, 1024, false});
    Render(kWidth, kHeight);
    ASSERT_EQ(renderer_.sceneWidth(), kWidth / 3);

    const Rect box = UiLayout::ScreenRect(*label);
    // Two frames without any text would also be equal, so lit proves that there was something to
    // compare.
    int lit = 0, differing = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
            // y counts up from the bottom and the rows are stored from the top, so the row is
            // flipped to name the same pixel as At(x, y). Each pixel takes four bytes, the last
            // unused here.
            const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
            const Rgb a{full[i], full[i + 1], full[i + 2]};
            lit += Brightness(a) > 200;
            differing += Distance(a, At(x, y)) > 12;
        }
    EXPECT_GT(lit, 200) << "the label is drawn";
    EXPECT_EQ(differing, 0) << "a third of the scene's pixels, and the text just as sharp";
}

TEST_F(QualityPixels, OutOfRangeQualityComesToTheNearestItCanDraw) {
    struct Case {
        RenderQuality asked;
        float scale;
        int taps;
        int shadowMap;
    };
    // Scale is held to 0.1 to 1, and NaN, which has no nearest value, becomes 1. Taps and map size
    // go to the closest supported value: 3 taps become 4, and a map of 1100 becomes 1024 rather
    // than 2048.
    const Case cases[] = {{{0.0f, 16, 2048, true}, 0.1f, 16, 2048},
                          {{7.0f, 3, 4096, true}, 1.0f, 4, 2048},
                          {{NAN, 0, 0, false}, 1.0f, 1, 1024},
                          {{0.5f, 64, 1100, false}, 0.5f, 16, 1024}};
    for (const Case& c : cases) {
        renderer_.SetQuality(c.asked);
        EXPECT_FLOAT_EQ(renderer_.quality().scale, c.scale);
        EXPECT_EQ(renderer_.quality().shadowTaps, c.taps);
        EXPECT_EQ(renderer_.quality().shadowMapSize, c.shadowMap);
    }
}

}  // namespace
}  // namespace pulpline::gl::test
