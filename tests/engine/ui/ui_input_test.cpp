// The interface input pass: button clicks (down and up inside, topmost first, ahead of the joystick)
// and the floating joystick's placement, drag, clamp, release and desktop axes.
#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_input.h"
#include "tests/support/recorder.h"

namespace pulpline {
namespace {

// Holds the pointer where the test says, frame by frame.
struct TestPointer : InputSource {
    bool held = false;
    bool tap = false;     // down and up within the next frame
    bool cancel = false;  // the next release is a cancel
    Vector2 position{};
    float horizontal = 0, vertical = 0;
    void Sample(InputState& s, int, float) override {
        if (tap) {
            s.SetPointer(true, position);
            s.SetPointer(false, position);
            tap = false;
        } else {
            s.SetPointer(held, position);
        }
        if (s.pointerUp && cancel) {
            s.pointerCancelled = true;
            cancel = false;
        }
        s.horizontal = horizontal;
        s.vertical = vertical;
    }
};

// Reads the joystick in its own Update; made before the canvas, so it updates first.
class StickReader : public Cloneable<StickReader> {
  public:
    Ref<FloatingJoystick> stick;
    Vector2 seen{};
    void Update() override { seen = stick ? stick->Direction() : Vector2{}; }
};

class UiInputTest : public test::RuntimeTest {
  protected:
    UiInputTest() {
        rt.SetInputSource(&pointer);  // reference screen: 1 pixel per canvas unit
        reader = GameObject::Create("Reader")->AddComponent<StickReader>();
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<Canvas>();
    }
    GameObject* Element(const std::string& name, Vector2 center, Vector2 size, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent ? parent : canvasObject->transform());
        auto* r = g->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = center;
        r->sizeDelta = size;
        return g;
    }
    Button* MakeButton(const std::string& name, Vector2 center, int* clicks) {
        GameObject* g = Element(name, center, {200, 100});
        g->AddComponent<Image>();
        auto* b = g->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    FloatingJoystick* MakeJoystick() {
        GameObject* area = Element("JoystickArea", {540, 640}, {1080, 1280});
        auto* j = area->AddComponent<FloatingJoystick>();
        j->radius = 100;
        reader->stick = j;
        return j;
    }
    void Down(Vector2 p) {
        pointer.held = true;
        pointer.position = p;
        Step();
    }
    void Move(Vector2 p) {
        pointer.position = p;
        Step();
    }
    void Up() {
        pointer.held = false;
        Step();
    }

    TestPointer pointer;
    StickReader* reader;
    GameObject* canvasObject;
};

TEST_F(UiInputTest, ButtonClicksOnlyWhenPressedAndReleasedInside) {
    int clicks = 0;
    Button* b = MakeButton("Next", {540, 300}, &clicks);
    Down({540, 300});
    EXPECT_TRUE(b->isPressed());
    Move({600, 320});      // still inside
    EXPECT_EQ(clicks, 0);  // nothing until the release
    Up();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isPressed());

    Down({540, 300});
    Move({900, 900});  // dragged off before release
    Up();
    Down({900, 900});  // pressed outside, released inside
    Move({540, 300});
    Up();
    EXPECT_EQ(clicks, 1);

    pointer.position = {540, 300};
    pointer.tap = true;  // down and up in one frame still counts
    Step();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiInputTest, ACancelledPointerReleasesWithoutAClick) {
    int clicks = 0;
    Button* b = MakeButton("Pause", {540, 300}, &clicks);
    FloatingJoystick* j = MakeJoystick();
    Down({540, 300});
    pointer.cancel = true;
    Up();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPressed());
    Down({300, 600});
    Move({400, 600});
    EXPECT_TRUE(j->isPressed());
    pointer.cancel = true;
    Up();
    EXPECT_FALSE(j->isPressed());
    EXPECT_FLOAT_EQ(j->Direction().x, 0.0f);
    Down({540, 300});  // the next press clicks as ever
    Up();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, InactiveOrNonInteractableButtonsDoNotClick) {
    int clicks = 0;
    Button* b = MakeButton("Replay", {540, 300}, &clicks);
    b->interactable = false;
    Down({540, 300});
    Up();
    b->interactable = true;
    b->gameObject()->SetActive(false);
    Down({540, 300});
    Up();
    b->gameObject()->SetActive(true);
    b->set_enabled(false);
    Down({540, 300});
    Up();
    EXPECT_EQ(clicks, 0);
    // Hidden between press and release: no click either.
    b->set_enabled(true);
    Down({540, 300});
    b->gameObject()->SetActive(false);
    Up();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiInputTest, TopmostButtonWinsAndRaycastChildrenExtendItsArea) {
    int under = 0, over = 0;
    MakeButton("Under", {540, 300}, &under);
    Button* top = MakeButton("Over", {600, 300}, &over);  // later sibling: drawn on top, overlapping
    Down({580, 300});
    Up();
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Down({460, 300});  // only the lower one here
    Up();
    EXPECT_EQ(under, 1);

    // An icon sticking out of the top button: part of its area only while it is a raycast target.
    GameObject* icon = Element("Icon", {600, 400}, {60, 60}, top->transform());
    auto* r = icon->GetComponent<RectTransform>();
    r->anchoredPosition = {100, 150};  // relative to the button's bottom-left corner: (600, 400) on screen
    Image* img = icon->AddComponent<Image>();
    Down({600, 400});
    Up();
    EXPECT_EQ(over, 2);
    img->raycastTarget = false;
    Down({600, 400});
    Up();
    EXPECT_EQ(over, 2);
}

TEST_F(UiInputTest, JoystickFollowsTheDragAndReleasesToZero) {
    FloatingJoystick* j = MakeJoystick();
    EXPECT_EQ(j->Direction(), Vector2{});
    Down({300, 500});
    EXPECT_TRUE(j->isPressed());
    EXPECT_EQ(j->basePosition(), (Vector2{300, 500}));
    EXPECT_EQ(reader->seen, Vector2{});  // placed where it landed: no deflection yet

    struct Case {
        Vector2 to;
        Vector2 dir;
    };
    const Case cases[] = {
        {{350, 500}, {0.5f, 0}},     // half the radius to the right
        {{300, 440}, {0, -0.6f}},    // down
        {{300, 900}, {0, 1}},        // far past the radius: clamped to length 1
        {{600, 900}, {0.6f, 0.8f}},  // diagonal, clamped along its own direction
    };
    for (const Case& c : cases) {
        Move(c.to);
        // The reader updated before the canvas and still saw this frame's drag.
        EXPECT_NEAR(reader->seen.x, c.dir.x, 1e-4f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(reader->seen.y, c.dir.y, 1e-4f) << c.to.x << "," << c.to.y;
    }
    EXPECT_NEAR(j->knobPosition().x, 300 + 60, 1e-3f);
    EXPECT_NEAR(j->knobPosition().y, 500 + 80, 1e-3f);
    Up();
    EXPECT_FALSE(j->isPressed());
    EXPECT_EQ(reader->seen, Vector2{});

    // Outside its area a press does not place it.
    Down({540, 1700});
    EXPECT_FALSE(j->isPressed());
    Up();
}

TEST_F(UiInputTest, ButtonsTakeThePressBeforeTheJoystick) {
    int clicks = 0;
    MakeButton("Next", {540, 300}, &clicks);
    FloatingJoystick* j = MakeJoystick();  // made later, so drawn over the button
    Down({540, 300});
    EXPECT_FALSE(j->isPressed());
    Move({700, 300});
    EXPECT_EQ(j->Direction(), Vector2{});
    Move({540, 300});
    Up();
    EXPECT_EQ(clicks, 1);
    Down({540, 800});  // off the button: the joystick takes it
    EXPECT_TRUE(j->isPressed());
    Up();
}

TEST_F(UiInputTest, DesktopAxesSteerWhileThePointerIsFree) {
    FloatingJoystick* j = MakeJoystick();
    pointer.horizontal = 1;
    pointer.vertical = 1;
    Step();
    EXPECT_NEAR(reader->seen.magnitude(), 1.0f, 1e-4f);  // diagonal keys are not faster
    EXPECT_NEAR(reader->seen.x, reader->seen.y, 1e-5f);
    Down({300, 500});
    Move({300, 550});
    EXPECT_NEAR(reader->seen.x, 0.0f, 1e-5f);  // the drag wins while held
    EXPECT_NEAR(reader->seen.y, 0.5f, 1e-5f);
    Up();
    pointer.horizontal = pointer.vertical = 0;
    Step();
    EXPECT_EQ(j->Direction(), Vector2{});
}

TEST_F(UiInputTest, JoystickSwitchedOffMidDragStopsSteering) {
    FloatingJoystick* j = MakeJoystick();
    GameObject* bg = Element("Base", {0, 0}, {200, 200}, j->transform());
    GameObject* knob = Element("Knob", {0, 0}, {80, 80}, bg->transform());
    j->background = bg->GetComponent<RectTransform>();
    j->handle = knob->GetComponent<RectTransform>();
    Step();
    EXPECT_FALSE(bg->activeSelf());  // hidden while idle
    Down({300, 500});
    Move({300, 550});
    EXPECT_TRUE(bg->activeSelf());
    // The base sits where the press landed and the knob half a radius up from its centre.
    const Rect baseRect = UiLayout::ScreenRect(*bg);
    EXPECT_NEAR(baseRect.center().x, 300, 1e-3f);
    EXPECT_NEAR(baseRect.center().y, 500, 1e-3f);
    EXPECT_NEAR(UiLayout::ScreenRect(*knob).center().y, 550, 1e-3f);

    j->gameObject()->SetActive(false);
    EXPECT_EQ(j->Direction(), Vector2{});
    j->gameObject()->SetActive(true);
    Move({300, 600});  // the same hold: the joystick lost it when it went away
    EXPECT_FALSE(j->isPressed());
    EXPECT_EQ(reader->seen, Vector2{});
    Up();
}

}  // namespace
}  // namespace pulpline
