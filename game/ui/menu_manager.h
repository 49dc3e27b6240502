// MenuManager: the main scene's interface — four panels (menu, gameplay, game over, finished) switched by
// TogglePanel, the gameplay panel's level label and tutorial hint, the finished panel's gift meter, the
// gift collect pop-up and the floating joystick the player steers with. The gift progress counter lives
// in the preferences store (TextResources::KEY_GIFT_PROGRESS): each finished panel adds a quarter to the
// meter; the fourth reads "Collect" and starts the count again.
//
// Over the four panels: a pause button on the gameplay panel opens the pause panel (resume, restart
// the level, settings) while the game is paused; the settings panel (from the pause panel or the menu
// panel) switches sound, music, haptics and high quality, stored by GameSettings.
//
// PlayGame, NextLevel, ReplayLevel and the pause and settings handlers are what the panels' buttons
// are bound to.
// A scene-bound singleton registered on creation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/object/ref.h"
#include "engine/tasks/task.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/core/fruit_type.h"
#include "game/core/mono_singleton.h"
#include "game/core/panel_type.h"

namespace pulpline {

struct GiftSprites {
    int giftID = 0;
    Sprite giftSprite;
};

class MenuManager : public Cloneable<MenuManager, MonoSingleton<MenuManager>> {
  public:
    Ref<GameObject> menuPanel;
    Ref<GameObject> gamePlayPanel;
    Ref<GameObject> gameOverPanel;
    Ref<GameObject> gameFinishedPanel;
    bool usingJoystickControl = true;  // the player steers with the joystick (else by dragging)
    Ref<FloatingJoystick> floatingJoystick;
    Ref<GameObject> collectPopUp;
    Ref<Image> collectImage;
    std::vector<GiftSprites> giftSpritesList;
    Ref<Image> giftImage;       // the gift meter, a filled image
    Ref<TextLabel> headerText;  // the meter's percentage
    Ref<TextLabel> buttonText;  // "Next" or "Collect"
    Ref<GameObject> tutorialPanel;
    Ref<TextLabel> levelTMP;         // "Level {0}"
    Ref<GameObject> pauseButton;     // on the gameplay panel, shown while the level can pause
    Ref<GameObject> pausePanel;      // shown while paused
    Ref<TextLabel> seedTMP;          // on the pause panel: an endless level's seed
    Ref<GameObject> settingsPanel;   // over the pause or the menu panel
    Ref<TextLabel> soundText;        // "Sound: On" / "Sound: Off"
    Ref<TextLabel> hapticsText;      // "Haptics: On" / "Haptics: Off"
    Ref<TextLabel> musicText;        // "Music: On" / "Music: Off"
    Ref<TextLabel> highQualityText;  // "High Quality: On" / "High Quality: Off"
    Ref<TextLabel> cutHintText;      // on the game-over panel: what cut the rope

    void Init() override;
    void Start() override;
    void Update() override;
    // A hidden page pauses the game as the pause button would; it stays paused when shown again.
    void OnApplicationPause(bool paused) override {
        if (paused) PauseGame();
    }

    // Shows or hides one panel; showing hides the other three (and refreshes what that panel shows).
    void TogglePanel(PanelType panelType, bool show);
    void DisableTutorial();
    void ShowCollectPopUp(int giftID);
    // What cut the rope, for the game-over panel ("The blade cut the rope").
    void SetCutHint(const char* hint);
    // Advances, stores and animates the gift progress (called when the finished panel is shown).
    void ShowGameFinishUI();
    void PlayGame();
    void NextLevel();
    void ReplayLevel();
    void PauseGame();
    void ResumeGame();
    void RestartLevel();
    void OpenSettings();
    void CloseSettings();
    void ToggleSound();
    void ToggleHaptics();
    void ToggleMusic();
    void ToggleHighQuality();
    FloatingJoystick* GetInputJoystick() const { return floatingJoystick.get(); }
    // First collection of a fruit kind: nothing to show in this game.
    void ToggleFruitCollectPopUp(FruitType fruitType);

    // The first of the four panels that is active (menu, gameplay, game over, finished order), if any.
    std::optional<PanelType> shownPanel() const;
    int giftProgressCount() const { return giftProgreessCounter; }
    bool tutorialDismissed() const { return disabledTutorial; }

    // "{0:N0}%": the value rounded to a whole number, with thousands separators, and a percent sign.
    static std::string FormatPercent(float percent);

  private:
    void RefreshGamePlayUI();
    void RefreshSettingsUI();
    Task GiftMeterAnimation(float targetFraction);
    void SetGiftMeter(float fraction);

    int giftProgreessCounter = 0;
    bool disabledTutorial = false;
    Ref<GameObject> settingsOpenedFrom;  // the panel the settings go back to
};

}  // namespace pulpline
