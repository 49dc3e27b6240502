/*
 * Turns game state and button presses into switched panels, labels and stored settings. Update
 * polls the GameManager for Escape, the pause button and the tutorial hint, while TogglePanel
 * swaps the main panels and refreshes the gameplay or finished one before switching it on. Pausing
 * asks the GameManager first, and the interface follows only when the pause is taken. Panel, label
 * and image references are checked before use, so a scene can leave them unset.
 */
#include "game/ui/menu_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/game_settings.h"
#include "game/core/levels_manager.h"
#include "game/core/text_resources.h"

namespace pulpline {

namespace {
void SetActive(const Ref<GameObject>& obj, bool value) {
    if (GameObject* g = obj.get()) g->SetActive(value);
}
constexpr int kGiftSteps = 4;  // wins per gift
// Must stay 1 / kGiftSteps: the fourth win asks for 4 * 0.25 = 1.0, a full meter.
constexpr float kGiftStep = 0.25f;
}  // namespace

void MenuManager::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void MenuManager::Start() {
    // A counter outside 0..3 (a hand-edited store) would push the meter past full and never wrap.
    const int stored = Runtime::Current()->prefs().GetInt(TextResources::KEY_GIFT_PROGRESS, 0);
    // A stored 7 becomes 3, so the next finished level reads "Collect" and wraps to 0.
    giftProgreessCounter = std::clamp(stored, 0, kGiftSteps - 1);
}

void MenuManager::Update() {
    GameManager* game = GameManager::instance();
    // Escape (or the phone's back key) pauses and resumes too.
    if (Input::GetKeyDown(KeyCode::Escape) && game) {
        if (game->paused())
            ResumeGame();
        else
            PauseGame();
    }
    // The pause button shows only while pausing would be taken.
    if (GameObject* button = pauseButton.get()) {
        const bool show = game && game->CanPause();
        if (button->activeSelf() != show) button->SetActive(show);
    }
    // The first press during running play dismisses the hint; a press before the start or while
    // paused leaves it up.
    if (disabledTutorial || !Input::GetMouseButtonDown(0)) return;
    if (game && game->gameState() == GameState::Started && !game->paused()) DisableTutorial();
}

// Hiding touches the named panel alone, so hiding one without showing another can leave none of
// the four up.
void MenuManager::TogglePanel(PanelType panelType, bool show) {
    switch (panelType) {
        case PanelType::Menu:
            if (show) {
                SetActive(gamePlayPanel, false);
                SetActive(gameOverPanel, false);
                SetActive(gameFinishedPanel, false);
            }
            SetActive(menuPanel, show);
            break;
        case PanelType::GamePlay:
            if (show) {
                SetActive(menuPanel, false);
                SetActive(gameOverPanel, false);
                SetActive(gameFinishedPanel, false);
                RefreshGamePlayUI();
            }
            SetActive(gamePlayPanel, show);
            break;
        case PanelType::GameOver:
            if (show) {
                SetActive(gamePlayPanel, false);
                SetActive(menuPanel, false);
                SetActive(gameFinishedPanel, false);
            }
            SetActive(gameOverPanel, show);
            break;
        case PanelType::GameFinished:
            if (show) {
                // Counts a win each time it runs, so showing this panel twice for one level would
                // advance the gift meter two steps.
                ShowGameFinishUI();
                SetActive(gamePlayPanel, false);
                SetActive(menuPanel, false);
                SetActive(gameOverPanel, false);
            }
            SetActive(gameFinishedPanel, show);
            break;
    }
}

// Clearing the flag re-arms the tutorial hint on each showing of the gameplay panel, so Update can
// dismiss it again.
void MenuManager::RefreshGamePlayUI() {
    disabledTutorial = false;
    SetActive(tutorialPanel, true);
    // The shown level number, as the level progression keeps it for this load (the stored one in a
    // scene without a level progression).
    const LevelsManager* levels = FindObjectOfType<LevelsManager>();
    const int level =
        levels ? levels->currentLevel : Runtime::Current()->prefs().GetInt(TextResources::KEY_GAME_LEVEL, 1);
    if (TextLabel* label = levelTMP.get())
        label->text = levels ? levels->LevelLabel() : "Level " + std::to_string(level);
}

void MenuManager::DisableTutorial() {
    if (disabledTutorial) return;
    disabledTutorial = true;
    SetActive(tutorialPanel, false);
}

void MenuManager::ShowCollectPopUp(int giftID) {
    SetActive(collectPopUp, true);
    for (const GiftSprites& entry : giftSpritesList) {
        // The first entry with a matching ID wins; without a match the pop-up still opens, keeping
        // the image's previous sprite.
        if (entry.giftID != giftID) continue;
        if (Image* img = collectImage.get()) img->sprite = entry.giftSprite;
        break;
    }
}

void MenuManager::SetCutHint(const char* hint) {
    if (TextLabel* label = cutHintText.get()) label->text = hint ? hint : "";
}

// The count wraps last. With 3 stored it becomes 4, the button reads "Collect", the meter's target
// is 4 * 0.25 = 1.0, and then 0 is stored; wrapping earlier would send the meter to 0 and lose the
// caption.
void MenuManager::ShowGameFinishUI() {
    ++giftProgreessCounter;
    if (TextLabel* caption = buttonText.get())
        caption->text = giftProgreessCounter == kGiftSteps ? "Collect" : "Next";
    Runtime::Current()->scheduler().Run(GiftMeterAnimation(giftProgreessCounter * kGiftStep),
                                        Ref<Object>(gameObject()));
    if (giftProgreessCounter == kGiftSteps) giftProgreessCounter = 0;
    Runtime::Current()->prefs().SetInt(TextResources::KEY_GIFT_PROGRESS, giftProgreessCounter);
}

Task MenuManager::GiftMeterAnimation(float targetFraction) {
    // Starts one win back: a target of 0.75 animates from 0.5.
    const float start = std::max(targetFraction - kGiftStep, 0.0f);
    SetGiftMeter(start);
    co_await WaitSeconds{0.25f};
    float t = 0.0f;
    while (t < 1.0f) {
        // Adding up frame time makes the fill last about a second at any frame rate; the clamp
        // below stops an overshoot such as 1.02 from passing the target.
        t += Time::deltaTime();
        SetGiftMeter(start + (targetFraction - start) * Mathf::Clamp01(t));
        co_await NextFrame{};
    }
    SetGiftMeter(targetFraction);
}

void MenuManager::SetGiftMeter(float fraction) {
    if (Image* img = giftImage.get()) img->fillAmount = fraction;
    if (TextLabel* header = headerText.get()) header->text = FormatPercent(fraction * 100.0f);
}

std::string MenuManager::FormatPercent(float percent) {
    // llround has no meaningful result for NaN or infinity.
    if (!std::isfinite(percent)) return "0%";
    // Half away from zero, as the number format rounds.
    const long long whole = std::llround(static_cast<double>(percent));
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before
        // index 1 (six left) and index 4 (three left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    // The sign comes from the rounded value, so -0.4 gives "0%", not "-0%".
    return (whole < 0 ? "-" : "") + out + "%";
}

void MenuManager::PlayGame() {
    if (GameManager* game = GameManager::instance()) game->StartGame();
}

void MenuManager::NextLevel() {
    if (GameManager* game = GameManager::instance()) game->PlayNextLevel();
}

void MenuManager::ReplayLevel() {
    if (GameManager* game = GameManager::instance()) game->PlayNextLevel();
}

void MenuManager::PauseGame() {
    GameManager* game = GameManager::instance();
    // When Pause() returns false the interface stays as it is, which also covers a page hidden
    // while the game cannot pause.
    if (!game || !game->Pause()) return;
    // The joystick goes with the pause, so no touch steers until play resumes.
    if (FloatingJoystick* j = floatingJoystick.get()) j->gameObject()->SetActive(false);
    SetActive(pauseButton, false);
    SetActive(pausePanel, true);
}

void MenuManager::ResumeGame() {
    GameManager* game = GameManager::instance();
    // Without the paused() check a stray call would switch the joystick on. The settings are
    // closed below as well, since Escape can resume while they are open.
    if (!game || !game->paused()) return;
    game->Resume();
    SetActive(settingsPanel, false);
    SetActive(pausePanel, false);
    if (FloatingJoystick* j = floatingJoystick.get()) j->gameObject()->SetActive(true);
}

void MenuManager::RestartLevel() {
    if (GameManager* game = GameManager::instance()) game->RestartLevel();
}

void MenuManager::OpenSettings() {
    // Back to whichever panel opened them.
    settingsOpenedFrom = {};
    // The search stops at the first active panel, so only that one is hidden and remembered. With
    // neither active the reference stays empty and CloseSettings reopens nothing.
    for (const Ref<GameObject>* from : {&pausePanel, &menuPanel})
        if (GameObject* g = from->get(); g && g->activeSelf()) {
            settingsOpenedFrom = *from;
            g->SetActive(false);
            break;
        }
    RefreshSettingsUI();
    SetActive(settingsPanel, true);
}

void MenuManager::CloseSettings() {
    SetActive(settingsPanel, false);
    SetActive(settingsOpenedFrom, true);
    // Forgotten once reopened, so a second close does not switch that panel on again.
    settingsOpenedFrom = {};
}

void MenuManager::ToggleSound() {
    // The labels are redrawn by reading the settings back, so they show what GameSettings holds;
    // the other toggles work the same way.
    GameSettings::SetSoundOn(!GameSettings::SoundOn());
    RefreshSettingsUI();
}

void MenuManager::ToggleHaptics() {
    GameSettings::SetHapticsOn(!GameSettings::HapticsOn());
    RefreshSettingsUI();
}

void MenuManager::ToggleMusic() {
    GameSettings::SetMusicOn(!GameSettings::MusicOn());
    RefreshSettingsUI();
}

void MenuManager::ToggleHighQuality() {
    GameSettings::SetHighQualityOn(!GameSettings::HighQualityOn());
    RefreshSettingsUI();
}

void MenuManager::RefreshSettingsUI() {
    // A switched-off choice greys its button.
    auto show = [](const Ref<TextLabel>& label, bool on, const char* onText, const char* offText) {
        TextLabel* t = label.get();
        if (!t) return;
        t->text = on ? onText : offText;
        // The tint goes to an Image on the label's parent; a label without one still gets its
        // text.
        if (const Transform* parent = t->transform()->parent())
            if (Image* button = parent->gameObject()->GetComponent<Image>())
                button->color = on ? Color::Rgb(90, 150, 240) : Color::Rgb(160, 160, 170);
    };
    show(soundText, GameSettings::SoundOn(), "Sound: On", "Sound: Off");
    show(musicText, GameSettings::MusicOn(), "Music: On", "Music: Off");
    show(hapticsText, GameSettings::HapticsOn(), "Haptics: On", "Haptics: Off");
    show(highQualityText, GameSettings::HighQualityOn(), "High Quality: On", "High Quality: Off");
}

void MenuManager::ToggleFruitCollectPopUp(FruitType) {}

std::optional<PanelType> MenuManager::shownPanel() const {
    const std::pair<const Ref<GameObject>*, PanelType> panels[] = {
        {&menuPanel, PanelType::Menu},
        {&gamePlayPanel, PanelType::GamePlay},
        {&gameOverPanel, PanelType::GameOver},
        {&gameFinishedPanel, PanelType::GameFinished}};
    // activeInHierarchy also rules out a panel that is on itself but sits under a switched-off
    // parent.
    for (const auto& [panel, type] : panels)
        if (const GameObject* g = panel->get(); g && g->activeInHierarchy()) return type;
    return std::nullopt;
}

}  // namespace pulpline
