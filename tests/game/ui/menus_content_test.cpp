// The scene's menus driven by the pointer: the first press dismisses the hint and places the joystick;
// the Retry and Next buttons reload the main scene; the finished panel's caption and meter.
#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/ui/ui_layout.h"
#include "game/content/menus_builder.h"
#include "game/core/game_manager.h"
#include "game/ui/menu_manager.h"
#include "game/utils/coroutine_utils.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// 1/32 is exact in binary, so frame times add up without rounding: 64 steps make exactly two
// seconds.
constexpr float kDt = 1.0f / 32;

// Reports the same position and press state at each sample until a test changes them, so a press
// lasts for as many steps as held stays true.
struct Finger : InputSource {
    bool held = false;
    Vector2 at{};
    void Sample(InputState& s, int, float) override { s.SetPointer(held, at); }
};

class MenusContentTest : public RuntimeTest {
  protected:
    MenusContentTest() {
        rt.SetInputSource(&finger);
        // The scene is registered as a builder, not built once by hand, so that loading scene 1
        // again can run the same code and give fresh menus.
        rt.scenes().Register(1, [] {
            GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>();
            BuildMenus();
        });
        rt.scenes().LoadScene(1);
        Step(1, kDt);
    }
    MenuManager& menus() { return *MenuManager::instance(); }
    GameManager& game() { return *GameManager::instance(); }
    // Press and release get a frame each. Were held set and cleared with no step between, no
    // sample would see the finger down.
    void Tap(Vector2 p) {
        finger.at = p;
        finger.held = true;
        Step(1, kDt);
        finger.held = false;
        Step(1, kDt);
    }
    // Searches the nodes the layout collects, so the button must be on screen when this is called.
    // A missing one records a failure but does not stop the test, which goes on with a default
    // point.
    Vector2 CenterOf(const char* buttonName) {
        std::vector<UiNode> nodes;
        UiLayout::CollectAll(nodes);
        for (const UiNode& n : nodes)
            if (n.button && n.object->name() == buttonName) return n.quad.center;
        ADD_FAILURE() << buttonName << " is not shown";
        return {};
    }

    Finger finger;
    LogCapture log;
};

TEST_F(MenusContentTest, FirstPressDismissesTheHintAndSteers) {
    EXPECT_EQ(game().gameState(), GameState::Started);
    EXPECT_EQ(menus().shownPanel(), PanelType::GamePlay);
    FloatingJoystick* stick = menus().GetInputJoystick();
    ASSERT_NE(stick, nullptr);
    finger.at = {540, 500};
    finger.held = true;
    Step(1, kDt);
    EXPECT_TRUE(menus().tutorialDismissed());
    EXPECT_TRUE(stick->isPressed());
    // One full radius to the right of the press point is full deflection, hence a direction of 1
    // in x.
    finger.at = {540 + stick->radiusPixels(), 500};
    Step(1, kDt);
    EXPECT_NEAR(stick->Direction().x, 1.0f, 1e-4f);
    finger.held = false;
    Step(1, kDt);
    EXPECT_EQ(stick->Direction(), Vector2{});
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(MenusContentTest, RetryAndNextButtonsReloadTheScene) {
    game().GameOver();
    Simulate(2.1f, kDt);
    EXPECT_EQ(menus().shownPanel(), PanelType::GameOver);
    // The fixture's own load is already in the list, so the buttons are judged by the growth from
    // here, not by an absolute count.
    const size_t loads = rt.scenes().loads().size();
    Tap(CenterOf("ReplayButton"));
    Step(1, kDt);
    EXPECT_EQ(rt.scenes().loads().size(), loads + 1);
    EXPECT_EQ(menus().shownPanel(), PanelType::GamePlay);

    game().GameFinished(0.5f);
    Simulate(2.0f, kDt);
    EXPECT_EQ(menus().shownPanel(), PanelType::GameFinished);
    EXPECT_EQ(menus().buttonText->text, "Next");
    EXPECT_EQ(menus().headerText->text, "25%");
    Tap(CenterOf("NextButton"));
    Step(1, kDt);
    EXPECT_EQ(rt.scenes().loads().size(), loads + 2);
    EXPECT_EQ(menus().giftProgressCount(), 1);
}

// The rounds build on one another: NextLevel at the end of one pass leads to the next quarter, so
// the captions must be listed in rising order.
TEST_F(MenusContentTest, TheGiftMeterFillsTheShareItsPercentReads) {
    std::vector<UiNode> nodes;
    auto rectOf = [&](const char* name) {
        UiLayout::CollectAll(nodes);
        for (const UiNode& n : nodes)
            if (n.object->name() == name) return n.quad.bounds;
        ADD_FAILURE() << name << " is not shown";
        return Rect{};
    };
    for (const char* shown : {"25%", "50%", "75%", "100%"}) {
        SCOPED_TRACE(shown);
        game().GameFinished(0.0f);
        Simulate(1.5f, kDt);
        ASSERT_EQ(menus().headerText->text, shown);
        const Image* meter = menus().giftImage.get();
        ASSERT_NE(meter, nullptr);
        // A picture that covers its whole rect, stretched over the track: the share of the rect drawn
        // is the share of the bar.
        EXPECT_EQ(meter->sprite, Sprite("rounded"));
        EXPECT_FALSE(meter->preserveAspect);
        const Rect bar = rectOf("GiftMeter"), track = rectOf("GiftTrack");
        EXPECT_FLOAT_EQ(bar.x, track.x);
        EXPECT_FLOAT_EQ(bar.width, track.width);
        float u0, v0, u1, v1;
        meter->VisibleRange(u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(u0, 0.0f);
        // stof stops at the percent sign: "25%" gives 25, so the visible range must span 0.25 of
        // the picture's width.
        EXPECT_FLOAT_EQ((u1 - u0) * 100.0f, std::stof(shown));
        // The fill cuts the picture in width alone; its full height stays visible.
        EXPECT_FLOAT_EQ(v1 - v0, 1.0f);
        menus().NextLevel();
        Step(1, kDt);
    }
}

}  // namespace
}  // namespace pulpline::test
