// Canvas scaling and element layout: anchors, pivot, offsets, the Transform's move / scale / turn, and
// the draw-order walk the drawer and the input pass share.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_layout.h"
#include "tests/support/recorder.h"

namespace pulpline {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

struct ScaleCase {
    Vector2 screen;
    float match;
    float scale;
};

TEST(CanvasScale, MatchesWidthHeightOrABlend) {
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},            // reference screen
        {{540, 960}, 0.0f, 0.5f},              // same shape, half size
        {{1080, 2340}, 0.0f, 1.0f},            // taller phone: width decides
        {{1080, 2340}, 1.0f, 2340.0f / 1920},  // height decides
        {{2160, 960}, 0.5f, 1.0f},             // twice as wide, half as tall: the log blend is neutral
        {{720, 1280}, 0.3f, 720.0f / 1080},    // same aspect: every match agrees
    };
    for (const ScaleCase& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1080, 1920}, c.match), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

class UiLayoutTest : public test::RuntimeTest {
  protected:
    UiLayoutTest() {
        rt.SetScreenSize(540, 960);  // half the reference: 2 canvas units per pixel
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    GameObject* Element(const std::string& name, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent ? parent : canvasObject->transform());
        g->AddComponent<RectTransform>();
        return g;
    }

    GameObject* canvasObject;
    Canvas* canvas;
};

TEST_F(UiLayoutTest, CanvasCoversTheScreenInCanvasUnits) {
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-5f);
    ExpectRect(canvas->rect(), 0, 0, 1080, 1920);
    rt.SetScreenSize(540, 1170);  // a taller phone gets more canvas height
    ExpectRect(canvas->rect(), 0, 0, 1080, 2340);
}

TEST_F(UiLayoutTest, AnchorsPivotAndOffsetsPlaceTheRect) {
    // Top centre, 200 x 100, hanging 50 units below the top edge.
    GameObject* label = Element("Label");
    label->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {200, 100}, {0, -50});
    ExpectRect(UiLayout::ScreenRect(*label), (540 - 100) * 0.5f, (1920 - 50 - 100) * 0.5f, 100, 50);

    // Stretched over the bottom third, inset by sizeDelta, pivot bottom-left, moved by localPosition.
    GameObject* bar = Element("Bar");
    auto* r = bar->GetComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1.0f / 3};
    r->pivot = {0, 0};
    r->sizeDelta = {-100, -40};
    r->anchoredPosition = {50, 20};
    bar->transform()->SetLocalPosition({10, 0, 0});
    ExpectRect(UiLayout::ScreenRect(*bar), 30, 10, 490, 300);

    // A child laid out inside its parent's rect.
    GameObject* fill = Element("Fill", bar->transform());
    fill->GetComponent<RectTransform>()->Stretch({0, 0}, {0.5f, 1});
    ExpectRect(UiLayout::ScreenRect(*fill), 30, 10, 245, 300);
}

TEST_F(UiLayoutTest, ScaleAndRotationTurnAboutThePivotAndCarryTheChildren) {
    GameObject* panel = Element("Panel");
    panel->GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {400, 200});
    panel->transform()->SetLocalScale({2, 2, 1});
    // 800 x 400 units about the centre (540, 960) = pixels (270, 480).
    ExpectRect(UiLayout::ScreenRect(*panel), 270 - 200, 480 - 100, 400, 200);
    GameObject* child = Element("Child", panel->transform());
    child->GetComponent<RectTransform>()->Anchor({1, 1}, {100, 100});  // top-right corner of the panel
    ExpectRect(UiLayout::ScreenRect(*child), 470 - 100, 580 - 100, 100, 100);

    panel->transform()->SetLocalScale({1, 1, 1});
    panel->transform()->SetLocalEulerAngles({0, 0, 90});
    UiNode node;
    ASSERT_TRUE(UiLayout::Resolve(*panel, node));
    EXPECT_NEAR(node.quad.rotation, 90.0f, 1e-3f);
    EXPECT_NEAR(node.quad.size.x, 200.0f, 1e-3f);  // 400 units wide, in pixels, along its own edge
    EXPECT_NEAR(node.quad.size.y, 100.0f, 1e-3f);
    ExpectRect(node.quad.bounds, 270 - 50, 480 - 100, 100, 200);
    EXPECT_TRUE(node.Contains({270, 570}));   // inside once turned upright
    EXPECT_FALSE(node.Contains({360, 480}));  // inside the unturned rect only
}

TEST_F(UiLayoutTest, CollectWalksActiveElementsInDrawOrder) {
    GameObject* a = Element("A");
    GameObject* a1 = Element("A1", a->transform());
    a1->AddComponent<Image>();
    GameObject* hidden = Element("Hidden", a->transform());
    Element("HiddenChild", hidden->transform());
    hidden->SetActive(false);
    GameObject* a2 = Element("A2", a->transform());
    a2->AddComponent<Text>();
    GameObject* b = Element("B");

    std::vector<UiNode> nodes;
    UiLayout::Collect(*canvas, nodes);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].object, a);
    EXPECT_EQ(nodes[1].object, a1);
    EXPECT_EQ(nodes[2].object, a2);
    EXPECT_EQ(nodes[3].object, b);
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_EQ(nodes[3].parent, -1);
    EXPECT_EQ(nodes[1].depth, 1);
    EXPECT_NE(nodes[1].image, nullptr);
    EXPECT_NE(nodes[2].text, nullptr);
    EXPECT_NEAR(nodes[0].pixelsPerUnit, 0.5f, 1e-5f);

    // A disabled canvas is not listed; nothing is walked for it.
    canvasObject->SetActive(false);
    UiLayout::CollectAll(nodes);
    EXPECT_TRUE(nodes.empty());
}

TEST(ImageFill, VisiblePartFollowsMethodAndOrigin) {
    Image img;
    float u0, v0, u1, v1;
    img.fillAmount = 0.25f;
    img.VisibleRange(u0, v0, u1, v1);  // Simple ignores the fill
    EXPECT_FLOAT_EQ(u1, 1.0f);
    img.type = Image::Type::Filled;
    img.VisibleRange(u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(u0, 0.0f);
    EXPECT_FLOAT_EQ(u1, 0.25f);
    img.fillOrigin = 1;
    img.VisibleRange(u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(u0, 0.75f);
    EXPECT_FLOAT_EQ(u1, 1.0f);
    img.fillMethod = Image::FillMethod::Vertical;
    img.fillOrigin = 0;
    img.fillAmount = 3.0f;  // clamped
    img.VisibleRange(u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(v1, 1.0f);
    EXPECT_FLOAT_EQ(img.fill(), 1.0f);
}

TEST_F(UiLayoutTest, SliderClampsItsValueAndStretchesItsFill) {
    GameObject* bar = Element("Bar");
    GameObject* fill = Element("Fill", bar->transform());
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->minValue = 10;
    slider->maxValue = 20;
    slider->SetValue(12.5f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.25f);
    slider->SetValue(99);
    EXPECT_FLOAT_EQ(slider->value(), 20.0f);
    slider->SetValue(-5);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.0f);
    slider->maxValue = slider->minValue;  // an empty range reads 0, never divides by zero
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.0f);
}

}  // namespace
}  // namespace pulpline
