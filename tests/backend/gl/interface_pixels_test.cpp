// What the renderer draws of the interface, checked on pixels: a text label lights the pixels of its rect
// and follows its text, place and colour; a filled image covers its share of its rect from its origin; a
// held button darkens; the floating joystick shows its base and knob only while the pointer holds it.
// The screen is 216 x 384 pixels: the reference canvas at 0.2 pixels per canvas unit.
#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_layout.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

constexpr int kWidth = 216, kHeight = 384;
constexpr float kPixelsPerUnit = 0.2f;

// Holds the primary pointer where the test says.
struct HeldPointer : InputSource {
    bool held = false;
    Vector2 position{};
    void Sample(InputState& s, int, float) override { s.SetPointer(held, position); }
};

// A box of screen pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class InterfacePixels : public GlSceneTest {
  protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        if (IsSkipped()) return;
        rt.SetInputSource(&pointer);
        // A black, empty world behind the interface.
        GameObject* camObj = GameObject::Create("Camera");
        camObj->set_tag("MainCamera");
        camObj->AddComponent<Camera>()->backgroundColor = Color::black();
        rt.Service<RenderSettings>().fog = false;
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }

    void Draw() { Render(kWidth, kHeight); }

    // An element pinned by its centre to the canvas's bottom-left corner, in canvas units.
    GameObject* Element(const char* name, Vector2 center, Vector2 size, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent ? parent : canvas->transform());
        auto* r = g->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = center;
        r->sizeDelta = size;
        return g;
    }
    // The screen pixels of an element's rect, grown by `margin` pixels each way.
    static PixelBox BoxOf(const GameObject& element, int margin = 0) {
        const Rect r = UiLayout::ScreenRect(element);
        return {static_cast<int>(std::floor(r.x)) - margin, static_cast<int>(std::floor(r.y)) - margin,
                static_cast<int>(std::ceil(r.x + r.width)) + margin,
                static_cast<int>(std::ceil(r.y + r.height)) + margin};
    }
    static bool Lit(Rgb c) { return Brightness(c) > 24; }
    // Lit pixels inside `box` (inside = true) or everywhere outside it.
    int CountLit(PixelBox box, bool inside = true) const {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const bool in = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
                n += in == inside && Lit(At(x, y));
            }
        return n;
    }
    int CountLitEverywhere() const { return CountLit({}, false); }
    int BrightnessAt(Vector2 p) const { return Brightness(At(static_cast<int>(p.x), static_cast<int>(p.y))); }

    HeldPointer pointer;
    GameObject* canvas = nullptr;
};

TEST_F(InterfacePixels, ATextLabelLightsItsRectAndFollowsItsTextPlaceAndColour) {
    GameObject* g = Element("Label", {540, 1500}, {900, 300});
    auto* label = g->AddComponent<Text>();
    label->text = "PULP";
    label->fontSize = 200;
    label->bold = true;
    label->color = Color::white();
    Draw();
    const PixelBox top = BoxOf(*g), topWithEdge = BoxOf(*g, 2);
    const int litAtTop = CountLit(top);
    const int area = (top.x1 - top.x0) * (top.y1 - top.y0);
    EXPECT_GT(litAtTop, area / 20) << "four bold capitals, 40 pixels high";
    EXPECT_EQ(CountLit(topWithEdge, false), 0) << "nothing drawn away from the label";

    // Moved down the screen: the pixels go with it.
    g->GetComponent<RectTransform>()->anchoredPosition = {540, 400};
    Draw();
    EXPECT_EQ(CountLit(topWithEdge), 0);
    const PixelBox bottom = BoxOf(*g);
    EXPECT_NEAR(CountLit(bottom), litAtTop, litAtTop / 10);
    EXPECT_EQ(CountLit(BoxOf(*g, 2), false), 0);

    // Recoloured: the same glyphs, now red and nothing else.
    label->color = Color::red();
    Draw();
    int red = 0, otherHue = 0;
    for (int y = bottom.y0; y < bottom.y1; ++y)
        for (int x = bottom.x0; x < bottom.x1; ++x) {
            const Rgb c = At(x, y);
            if (!Lit(c)) continue;
            red += c.r > 200;
            otherHue += c.g > 24 || c.b > 24;
        }
    EXPECT_GT(red, litAtTop / 2);
    EXPECT_EQ(otherHue, 0);

    // A shorter text lights fewer pixels; an empty one none; the old text comes back as it was.
    label->color = Color::white();
    label->text = "I";
    Draw();
    const int litByOne = CountLit(bottom);
    EXPECT_GT(litByOne, 0);
    EXPECT_LT(litByOne, litAtTop / 3);
    label->text = "";
    Draw();
    EXPECT_EQ(CountLitEverywhere(), 0);
    label->text = "PULP";
    Draw();
    EXPECT_NEAR(CountLit(bottom), litAtTop, litAtTop / 10);

    // A transparent label draws nothing either.
    label->color = Color{1, 1, 1, 0};
    Draw();
    EXPECT_EQ(CountLitEverywhere(), 0);
}

struct FillCase {
    float amount;
    int origin;   // 0 from the left, 1 from the right
    float share;  // of the rect's pixels coloured
};

TEST_F(InterfacePixels, AFilledImageCoversItsShareOfTheRectFromItsOrigin) {
    const FillCase cases[] = {
        {0.0f, 0, 0.0f}, {0.25f, 0, 0.25f}, {0.5f, 0, 0.5f},
        {1.0f, 0, 1.0f}, {0.25f, 1, 0.25f},  // the right quarter
        {1.6f, 0, 1.0f}, {-0.3f, 0, 0.0f},   // clamped
    };
    // 200 x 40 pixels, starting on whole pixels.
    GameObject* g = Element("Meter", {540, 960}, {1000, 200});
    auto* image = g->AddComponent<Image>();
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    image->color = Color::green();
    for (const FillCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fill " << c.amount << " origin " << c.origin);
        image->fillAmount = c.amount;
        image->fillOrigin = c.origin;
        Draw();
        const PixelBox box = BoxOf(*g);
        ASSERT_EQ(box.x1 - box.x0, 200);
        ASSERT_EQ(box.y1 - box.y0, 40);
        const float w = static_cast<float>(box.x1 - box.x0);
        int green = 0, misplaced = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const Rgb px = At(x, y);
                const bool coloured = px.g > 128 && px.r < 60 && px.b < 60;
                green += coloured;
                // Where the fill ends, measured from its origin, as a fraction of the width.
                const float along = (static_cast<float>(x - box.x0) + 0.5f) / w;
                const float fromOrigin = c.origin == 0 ? along : 1.0f - along;
                const bool expected = fromOrigin < c.share;
                if (coloured != expected && std::fabs(fromOrigin - c.share) * w > 1.0f) ++misplaced;
            }
        const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
        EXPECT_NEAR(static_cast<float>(green) / static_cast<float>(area), c.share, 0.01f);
        EXPECT_EQ(misplaced, 0);
        EXPECT_EQ(CountLit(BoxOf(*g, 1), false), 0);
    }
}

TEST_F(InterfacePixels, AHeldButtonDarkensUntilReleasedAndClicksOnce) {
    GameObject* g = Element("Play", {540, 600}, {400, 200});
    g->AddComponent<Image>()->color = Color::white();
    auto* button = g->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    const Vector2 over{108, 120}, outside{108, 300};  // pixels
    auto centre = [&] { return At(108, 120); };

    Draw();
    EXPECT_EQ(Brightness(centre()), 3 * 255);
    pointer.held = true;
    pointer.position = outside;
    Draw();
    EXPECT_EQ(Brightness(centre()), 3 * 255) << "a press elsewhere leaves it alone";
    pointer.held = false;
    Draw();

    pointer.position = over;
    pointer.held = true;
    Draw();
    const Rgb held = centre();
    EXPECT_NEAR(held.r, 0.82f * 255, 3);
    EXPECT_EQ(held.r, held.g);
    EXPECT_EQ(held.g, held.b);
    Draw();  // still held: still dark, no click yet
    EXPECT_LT(Brightness(centre()), 3 * 240);
    EXPECT_EQ(clicks, 0);
    pointer.held = false;
    Draw();
    EXPECT_EQ(Brightness(centre()), 3 * 255);
    EXPECT_EQ(clicks, 1);
}

struct JoystickCase {
    const char* what;
    bool pictures;  // its own base and knob images rather than the drawn ring and knob
};

TEST_F(InterfacePixels, TheFloatingJoystickShowsItsBaseAndKnobOnlyWhileHeld) {
    const JoystickCase cases[] = {{"drawn", false}, {"pictures", true}};
    for (const JoystickCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* area = Element("Joystick", {540, 960}, {1080, 1920});
        auto* stick = area->AddComponent<FloatingJoystick>();
        stick->radius = 150;  // 30 pixels
        if (c.pictures) {
            GameObject* base = Element("Base", {0, 0}, {360, 360}, area->transform());
            auto* baseImage = base->AddComponent<Image>();
            baseImage->sprite = "circle";
            baseImage->color = Color{0.4f, 0.4f, 0.4f, 1};
            GameObject* knob = Element("Knob", {0, 0}, {140, 140}, base->transform());
            knob->AddComponent<Image>()->sprite = "knob";
            stick->background = base->GetComponent<RectTransform>();
            stick->handle = knob->GetComponent<RectTransform>();
        }
        const float radius = 150 * kPixelsPerUnit;
        const Vector2 press{100, 200};

        Draw();
        EXPECT_EQ(CountLitEverywhere(), 0) << "idle: nothing shows";

        pointer.position = press;
        pointer.held = true;
        Draw();
        ASSERT_TRUE(stick->isPressed());
        EXPECT_GT(BrightnessAt(press), 3 * 180) << "the knob sits on the base where the thumb landed";
        const int near =
            CountLit({static_cast<int>(press.x - 2 * radius), static_cast<int>(press.y - 2 * radius),
                      static_cast<int>(press.x + 2 * radius), static_cast<int>(press.y + 2 * radius)});
        EXPECT_GT(near, static_cast<int>(3.0f * radius * radius)) << "a base about the press";
        EXPECT_EQ(CountLit({static_cast<int>(press.x - 2 * radius), static_cast<int>(press.y - 2 * radius),
                            static_cast<int>(press.x + 2 * radius), static_cast<int>(press.y + 2 * radius)},
                           false),
                  0);

        // Dragged two radii up: the knob stops one radius up, the base stays.
        pointer.position = press + Vector2{0, 2 * radius};
        Draw();
        const Vector2 knobAt = press + Vector2{0, radius};
        EXPECT_GT(BrightnessAt(knobAt), 3 * 180);
        EXPECT_LT(BrightnessAt(press), BrightnessAt(knobAt) - 60) << "only the base is left at the press";
        EXPECT_GT(BrightnessAt(press), 0);
        EXPECT_EQ(BrightnessAt(press + Vector2{0, 2 * radius}), 0) << "the knob is held inside the base";

        pointer.held = false;
        Draw();
        EXPECT_FALSE(stick->isPressed());
        EXPECT_EQ(CountLitEverywhere(), 0) << "released: gone again";

        DestroyImmediate(area);
    }
}

}  // namespace
}  // namespace pulpline::gl::test
