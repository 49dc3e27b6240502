// HealthBarController: the fraction and its colour, hiding half a second after the health runs out,
// a new InitHealthBar cancelling the hiding, and the reset on deactivation.
#include "game/ui/health_bar_controller.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Half a second is ten of these frames: the waits of 0.45 s and 0.1 s end on the ninth and the
// eleventh.
constexpr float kDt = 0.05f;

// The bar is a child of the controller's object, so hiding it leaves the controller active and
// able to show it again.
class HealthBarTest : public RuntimeTest {
  protected:
    HealthBarTest() {
        GameObject* root = GameObject::Create("HealthBar");
        controller = root->AddComponent<HealthBarController>();
        GameObject* bar = GameObject::Create("Bar", root->transform());
        bar->AddComponent<RectTransform>();
        slider = bar->AddComponent<Slider>();
        GameObject* fill = GameObject::Create("Fill", bar->transform());
        fill->AddComponent<RectTransform>();
        image = fill->AddComponent<Image>();
        label = GameObject::Create("Level", root->transform())->AddComponent<Text>();
        // Starts hidden, so that a visible bar proves InitHealthBar has shown it.
        bar->SetActive(false);
        controller->healthBar = slider;
        controller->healthBarImg = image;
        controller->levelTMP = label;
        // From red at 0 to green at 1 with constant alpha, a fraction f has red 1 - f and green f:
        // 5 of 20 health gives 0.25, hence red 0.75 and green 0.25.
        controller->healthBarColorGradient.SetKeys({{Color::red(), 0.0f}, {Color::green(), 1.0f}},
                                                   {{1.0f, 0.0f}, {1.0f, 1.0f}});
        Step(1, kDt);
    }
    bool shown() const { return slider->gameObject()->activeSelf(); }

    HealthBarController* controller;
    Slider* slider;
    Image* image;
    Text* label;
};

TEST_F(HealthBarTest, ShowsTheFractionInItsGradientColour) {
    controller->UpdateHealthUI(5);  // before InitHealthBar: ignored
    EXPECT_FALSE(shown());
    controller->InitHealthBar(20, 3);
    EXPECT_TRUE(shown());
    EXPECT_EQ(label->text, "Level 3");
    controller->UpdateHealthUI(5);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_NEAR(image->color.r, 0.75f, 1e-4f);
    EXPECT_NEAR(image->color.g, 0.25f, 1e-4f);
    controller->UpdateHealthUI(80);  // above the maximum: full
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(image->color, Color::green());
}

TEST_F(HealthBarTest, EmptyBarHidesHalfASecondLaterAndIgnoresUpdates) {
    controller->InitHealthBar(1000, 1);
    controller->UpdateHealthUI(0.0005f);  // at or below 0.001: empty, whatever the maximum
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    controller->UpdateHealthUI(500);  // ignored now
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    // The bar stays visible, at zero, until the half second is over.
    Simulate(0.45f, kDt);
    EXPECT_TRUE(shown());
    Simulate(0.1f, kDt);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(controller->inited());
}

TEST_F(HealthBarTest, ANewInitWithinTheHalfSecondKeepsTheBar) {
    controller->InitHealthBar(10, 1);
    controller->UpdateHealthUI(0.05f);  // 0.5 % is at or below 1 %: empty
    // The hiding is still pending here, with 0.2 s to go.
    Simulate(0.3f, kDt);
    controller->InitHealthBar(10, 2);
    // Runs well past the moment the first hiding was due; had the new InitHealthBar not cancelled
    // it, the bar would be gone.
    Simulate(1.0f, kDt);
    EXPECT_TRUE(shown());
    // 4 of the new maximum 10 gives 0.4, so updates are accepted again after the empty state.
    controller->UpdateHealthUI(4);
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
}

TEST_F(HealthBarTest, DeactivationResetsBothFlags) {
    controller->InitHealthBar(10, 1);
    controller->gameObject()->SetActive(false);
    EXPECT_FALSE(controller->inited());
    EXPECT_FALSE(controller->barActive());
    controller->gameObject()->SetActive(true);
    // Reactivating does not bring the flags back: updates are ignored until the next
    // InitHealthBar.
    controller->UpdateHealthUI(5);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

}  // namespace
}  // namespace pulpline::test
