#include "game/content/menus_builder.h"

#include <string>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/game_manager.h"
#include "game/effects/game_sounds.h"
#include "game/ui/gameplay_hud.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

namespace {

// Canvas units: the canvas is 1080 wide and at least 1920 tall.
constexpr float kTitleSize = 110.0f;
constexpr float kLabelSize = 72.0f;
const Color kInk{0.12f, 0.12f, 0.16f, 0.85f};    // outline behind white text
const Color kShadow{0.1f, 0.05f, 0.15f, 0.35f};  // the soft drop under every label

// The RectTransform is added here because the helpers below fetch it with GetComponent and use the
// result unchecked.
GameObject* Element(const char* name, GameObject* parent) {
    GameObject* g = GameObject::Create(name, parent->transform());
    g->AddComponent<RectTransform>();
    return g;
}

GameObject* Panel(const char* name, GameObject* canvas, Color background) {
    GameObject* g = Element(name, canvas);
    g->GetComponent<RectTransform>()->Fill();
    // A fully transparent colour means no Image at all: the gameplay panel passes a clear colour
    // and so puts no background over the scene.
    if (background.a > 0.0f) {
        auto* img = g->AddComponent<Image>();
        img->color = background;
    }
    // Hidden at once, so callers add the children while the panel is switched off, and it stays
    // hidden until something shows it.
    g->SetActive(false);
    return g;
}

Text* Label(const char* name, GameObject* parent, const std::string& value, float size, Vector2 anchor,
            Vector2 box, Vector2 offset = {}) {
    GameObject* g = Element(name, parent);
    g->GetComponent<RectTransform>()->Anchor(anchor, box, offset);
    auto* t = g->AddComponent<Text>();
    t->text = value;
    t->fontSize = size;
    t->bold = true;
    t->outlineColor = kInk;
    // Outline and shadow scale with the font, so labels of different sizes look alike: size 72
    // gets an outline of 4.32 and a shadow offset of 5.76.
    t->outlineWidth = size * 0.06f;
    t->shadowColor = kShadow;
    t->shadowOffset = size * 0.08f;
    return t;
}

Image* Picture(const char* name, GameObject* parent, const char* sprite, Color color, Vector2 anchor,
               Vector2 box, Vector2 offset = {}) {
    GameObject* g = Element(name, parent);
    g->GetComponent<RectTransform>()->Anchor(anchor, box, offset);
    auto* img = g->AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    // Sprites keep their proportions by default; callers that need a box filled exactly, such as
    // cards and bars, switch this off on the returned image.
    img->preserveAspect = true;
    return img;
}

// A rounded button with a caption; `handler` looks the menus up when pressed, so the binding survives
// cloning and reloads.
Button* MakeButton(const char* name, GameObject* parent, const char* caption, Color color, Vector2 anchor,
                   void (MenuManager::*handler)(), Text** captionOut = nullptr) {
    GameObject* g = Element(name, parent);
    g->GetComponent<RectTransform>()->Anchor(anchor, {560, 170});
    auto* img = g->AddComponent<Image>();
    img->sprite = "rounded";
    img->color = color;
    auto* button = g->AddComponent<Button>();
    button->onClick.AddListener([handler] {
        // The click sounds before the lookup, so the press is heard even when there is no
        // MenuManager to act on it.
        GameSounds::ButtonClick();
        if (MenuManager* menus = MenuManager::instance()) (menus->*handler)();
    });
    // The caption's box is 40 units narrower and 20 lower than the button, which keeps the text
    // off the rounded edge. Its outline is then removed, since the button's colour already sets
    // off the text.
    Text* t = Label("Caption", g, caption, kLabelSize, {0.5f, 0.5f}, {520, 150});
    t->outlineWidth = 0.0f;
    // Handed out for buttons whose text changes later, such as the sound and haptics switches.
    if (captionOut) *captionOut = t;
    return button;
}

// The pause button: a round button in the top right corner with two bars, above the joystick's area.
GameObject* PauseButton(GameObject* parent) {
    GameObject* g = Element("PauseButton", parent);
    // Anchored to the corner itself; the negative offsets move it left and down, back into the
    // canvas.
    g->GetComponent<RectTransform>()->Anchor({1.0f, 1.0f}, {150, 150}, {-120, -150});
    auto* img = g->AddComponent<Image>();
    img->sprite = "circle";
    img->color = Color{1.0f, 1.0f, 1.0f, 0.9f};
    auto* button = g->AddComponent<Button>();
    button->onClick.AddListener([] {
        GameSounds::ButtonClick();
        if (MenuManager* menus = MenuManager::instance()) menus->PauseGame();
    });
    // Two bars 24 wide, placed at -20 and 20, leave a gap of 16 between them.
    for (int side = 0; side < 2; ++side) {
        Image* bar = Picture(side == 0 ? "BarL" : "BarR", g, "rounded", kInk, {0.5f, 0.5f}, {24, 70},
                             {side == 0 ? -20.0f : 20.0f, 0.0f});
        // Lets the rounded sprite stretch to a tall 24 by 70 bar.
        bar->preserveAspect = false;
    }
    return g;
}

// A dimmed panel with a card and a title, for the pause and settings panels.
// A card of `height` canvas units, centred, with its title near the top.
GameObject* CardPanel(const char* name, GameObject* canvas, const char* title, float height = 1080.0f) {
    GameObject* panel = Panel(name, canvas, Color{0.05f, 0.05f, 0.1f, 0.55f});
    Picture("Card", panel, "rounded", Color::Rgb(255, 250, 240), {0.5f, 0.5f}, {860, height})
        ->preserveAspect = false;
    const float titleY = 0.5f + (height * 0.5f - 175.0f) / 1920.0f;
    Text* t = Label("Title", panel, title, kTitleSize, {0.5f, titleY}, {800, 170});
    t->color = Color::Rgb(255, 140, 60);
    return panel;
}

// The rope left (a gauge under the level label, with the spool's name) and the fruits left (a fruit
// and a count), and the banner a dead end brings up, with its Retry.
GameplayHud* BuildHud(GameObject* play) {
    GameObject* row = Element("Hud", play);
    row->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {1000, 90}, {0, -290});
    Text* ropeLabel = Label("RopeLabel", row, "Rope", 50.0f, {0.5f, 0.5f}, {170, 80}, {-390, 0});
    ropeLabel->outlineWidth = 50.0f * 0.08f;
    Image* track = Picture("RopeTrack", row, "rounded", Color{0.1f, 0.08f, 0.15f, 0.5f}, {0.5f, 0.5f},
                           {500, 50}, {-50, 0});
    track->preserveAspect = false;
    track->raycastTarget = false;
    Image* gauge = Picture("RopeGauge", row, "rounded", Color::white(), {0.5f, 0.5f}, {500, 50}, {-50, 0});
    gauge->preserveAspect = false;
    gauge->raycastTarget = false;
    gauge->type = Image::Type::Filled;
    gauge->fillMethod = Image::FillMethod::Horizontal;
    Image* fruit =
        Picture("FruitIcon", row, "circle", Color::Rgb(255, 150, 40), {0.5f, 0.5f}, {72, 72}, {290, 0});
    fruit->raycastTarget = false;
    Picture("FruitLeaf", row, "circle", Color::Rgb(90, 190, 80), {0.5f, 0.5f}, {26, 26}, {302, 34})
        ->raycastTarget = false;
    Text* count = Label("FruitCount", row, "0", 66.0f, {0.5f, 0.5f}, {140, 90}, {390, 0});

    GameObject* banner = Element("StuckBanner", play);
    banner->GetComponent<RectTransform>()->Anchor({0.5f, 0.74f}, {940, 400});
    Image* card =
        Picture("Card", banner, "rounded", Color{0.08f, 0.06f, 0.12f, 0.72f}, {0.5f, 0.5f}, {940, 400});
    card->preserveAspect = false;
    card->raycastTarget = false;
    Label("Message", banner, "Out of rope — pull tight or retry", 58.0f, {0.5f, 0.5f}, {900, 110}, {0, 95});
    Button* retry = MakeButton("StuckRetryButton", banner, "Retry", Color::Rgb(255, 120, 70), {0.5f, 0.5f},
                               &MenuManager::ReplayLevel);
    retry->GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {560, 170}, {0, -70});
    banner->SetActive(false);

    auto* hud = play->AddComponent<GameplayHud>();
    hud->ropeGauge = gauge;
    hud->fruitCount = count;
    hud->stuckBanner = banner;
    hud->gaugeColor = Color::Rgb(90, 200, 110);
    return hud;
}

}  // namespace

Text* BuildCountdownText(const MenuManager& menus) {
    const GameObject* play = menus.gamePlayPanel.get();
    Transform* canvas = play ? play->transform()->parent() : nullptr;
    if (!canvas) return nullptr;
    Text* t = Label("Countdown", canvas->gameObject(), "3", 260.0f, {0.5f, 0.62f}, {900, 360});
    t->outlineWidth = 260.0f * 0.05f;
    // Just above the play panel, under every other panel: pausing in the countdown covers the digit.
    t->transform()->SetSiblingIndex(play->transform()->GetSiblingIndex() + 1);
    t->gameObject()->SetActive(false);
    return t;
}

MenuManager* BuildMenus() {
    // Game states first: its creation step may erase the store the menus read before their first frame.
    GameObject* gameObject = GameObject::Create("GameManager");
    gameObject->SetActive(false);
    auto* game = gameObject->AddComponent<GameManager>();
    game->mainSceneId = 1;
    game->deleteData = false;
    // Long enough to see the rope snap and the obstacle react, short enough that a retry is at hand.
    game->uiDelayTime = 0.8f;
    gameObject->SetActive(true);

    GameObject* canvasObject = GameObject::Create("Canvas");
    // Laid out for a portrait phone: a wider screen gets room at the sides, never less height.
    canvasObject->AddComponent<Canvas>()->screenMatchMode = CanvasScaleMode::Expand;

    // Menu panel: not shown by the game itself, kept for a title screen.
    GameObject* menu = Panel("MenuPanel", canvasObject, Color::Rgb(255, 236, 200, 235));
    Label("Title", menu, "Pulpline", 160.0f, {0.5f, 0.68f}, {1000, 220});
    MakeButton("PlayButton", menu, "Play", Color::Rgb(90, 200, 110), {0.5f, 0.38f}, &MenuManager::PlayGame);
    MakeButton("MenuSettingsButton", menu, "Settings", Color::Rgb(90, 150, 240), {0.5f, 0.28f},
               &MenuManager::OpenSettings);

    // Gameplay panel: the level label on top, the hint, and the joystick over the lower two thirds.
    GameObject* play = Panel("GamePlayPanel", canvasObject, Color::clear());
    Text* level = Label("LevelLabel", play, "Level 1", kLabelSize, {0.5f, 1.0f}, {700, 120}, {0, -150});
    GameObject* tutorial = Element("TutorialPanel", play);
    tutorial->GetComponent<RectTransform>()->Fill();
    Label("Hint", tutorial, "Drag to move", 68.0f, {0.5f, 0.34f}, {900, 110});
    Picture("Hand", tutorial, "hand", Color::white(), {0.5f, 0.22f}, {180, 180});
    Image* track =
        Picture("HandTrack", tutorial, "rounded", Color{1, 1, 1, 0.35f}, {0.5f, 0.22f}, {420, 24}, {0, -110});
    track->preserveAspect = false;
    GameObject* joystickArea = Element("Joystick", play);
    joystickArea->GetComponent<RectTransform>()->Stretch({0, 0}, {1, 2.0f / 3.0f});
    auto* joystick = joystickArea->AddComponent<FloatingJoystick>();
    joystick->radius = 140.0f;
    GameObject* pauseButton = PauseButton(play);
    GameplayHud* hud = BuildHud(play);

    // Game-over panel.
    GameObject* over = Panel("GameOverPanel", canvasObject, Color{0.05f, 0.05f, 0.1f, 0.55f});
    Label("Title", over, "Level Failed", kTitleSize, {0.5f, 0.62f}, {1000, 170});
    Text* cutHint = Label("CutHint", over, "", 62.0f, {0.5f, 0.545f}, {980, 100});
    cutHint->color = Color::Rgb(255, 226, 200);
    MakeButton("ReplayButton", over, "Retry", Color::Rgb(255, 120, 70), {0.5f, 0.4f},
               &MenuManager::ReplayLevel);

    // Finished panel: the gift meter grows a quarter with every win.
    GameObject* finished = Panel("GameFinishedPanel", canvasObject, Color{0.05f, 0.05f, 0.1f, 0.45f});
    Label("Title", finished, "Level Complete!", kTitleSize, {0.5f, 0.76f}, {1000, 170});
    Picture("Gift", finished, "gift", Color::Rgb(255, 200, 60), {0.5f, 0.57f}, {340, 340});
    // A bar whose picture fills its whole rect, so the share filled is the share the label reads.
    Picture("GiftTrack", finished, "rounded", Color{0.1f, 0.08f, 0.15f, 0.55f}, {0.5f, 0.455f}, {640, 64})
        ->preserveAspect = false;
    Image* gift =
        Picture("GiftMeter", finished, "rounded", Color::Rgb(255, 200, 60), {0.5f, 0.455f}, {640, 64});
    gift->preserveAspect = false;
    gift->type = Image::Type::Filled;
    gift->fillMethod = Image::FillMethod::Horizontal;
    gift->fillAmount = 0.0f;
    Text* header = Label("Percent", finished, "0%", 84.0f, {0.5f, 0.385f}, {500, 120});
    Text* caption = nullptr;
    MakeButton("NextButton", finished, "Next", Color::Rgb(90, 200, 110), {0.5f, 0.27f},
               &MenuManager::NextLevel, &caption);

    // Collect pop-up, over everything; its button moves on, since a gift level never finishes.
    GameObject* popUp = Panel("CollectPopUp", canvasObject, Color{0.05f, 0.05f, 0.1f, 0.6f});
    Picture("Card", popUp, "rounded", Color::Rgb(255, 250, 240), {0.5f, 0.5f}, {860, 1000})->preserveAspect =
        false;
    Label("Title", popUp, "You got a gift!", 84.0f, {0.5f, 0.66f}, {800, 130});
    Image* collect = Picture("GiftPicture", popUp, "gift", Color::white(), {0.5f, 0.52f}, {420, 420});
    MakeButton("ContinueButton", popUp, "Continue", Color::Rgb(90, 200, 110), {0.5f, 0.34f},
               &MenuManager::NextLevel);

    // Pause and settings panels, over the gameplay and menu panels.
    GameObject* pause = CardPanel("PausePanel", canvasObject, "Paused");
    MakeButton("ResumeButton", pause, "Resume", Color::Rgb(90, 200, 110), {0.5f, 0.55f},
               &MenuManager::ResumeGame);
    MakeButton("RestartButton", pause, "Restart", Color::Rgb(255, 120, 70), {0.5f, 0.445f},
               &MenuManager::RestartLevel);
    MakeButton("SettingsButton", pause, "Settings", Color::Rgb(90, 150, 240), {0.5f, 0.34f},
               &MenuManager::OpenSettings);
    // An endless level's seed, so that it can be shared; empty for a level of the set.
    Text* seed = Label("SeedLabel", pause, "", 56.0f, {0.5f, 0.255f}, {800, 90});
    seed->color = Color::Rgb(120, 110, 140);
    seed->outlineWidth = 0.0f;
    // Five rows on a taller card that stays below the HUD; a little slimmer than the pause panel's
    // buttons, so they stand as far apart.
    GameObject* settings = CardPanel("SettingsPanel", canvasObject, "Settings", 1240.0f);
    Text* soundText = nullptr;
    Text* hapticsText = nullptr;
    Text* musicText = nullptr;
    Text* highQualityText = nullptr;
    auto row = [settings](const char* name, const char* caption, Color color, float y,
                          void (MenuManager::*handler)(), Text** captionOut) {
        Button* b = MakeButton(name, settings, caption, color, {0.5f, y}, handler, captionOut);
        b->GetComponent<RectTransform>()->Anchor({0.5f, y}, {560, 150});
    };
    row("SoundButton", "Sound: On", Color::Rgb(90, 150, 240), 0.635f, &MenuManager::ToggleSound, &soundText);
    row("MusicButton", "Music: On", Color::Rgb(90, 150, 240), 0.535f, &MenuManager::ToggleMusic, &musicText);
    row("HapticsButton", "Haptics: On", Color::Rgb(90, 150, 240), 0.435f, &MenuManager::ToggleHaptics,
        &hapticsText);
    row("HighQualityButton", "High Quality: Off", Color::Rgb(160, 160, 170), 0.335f,
        &MenuManager::ToggleHighQuality, &highQualityText);
    row("BackButton", "Back", Color::Rgb(90, 200, 110), 0.235f, &MenuManager::CloseSettings, nullptr);

    GameObject* menusObject = GameObject::Create("MenuManager");
    auto* menus = menusObject->AddComponent<MenuManager>();
    menus->menuPanel = menu;
    menus->gamePlayPanel = play;
    menus->gameOverPanel = over;
    menus->gameFinishedPanel = finished;
    menus->usingJoystickControl = true;
    menus->floatingJoystick = joystick;
    menus->collectPopUp = popUp;
    menus->collectImage = collect;
    for (int id = 0; id < 5; ++id)
        menus->giftSpritesList.push_back({id, Sprite("gift_" + std::to_string(id))});
    menus->giftImage = gift;
    menus->headerText = header;
    menus->buttonText = caption;
    menus->tutorialPanel = tutorial;
    menus->levelTMP = level;
    menus->pauseButton = pauseButton;
    menus->pausePanel = pause;
    menus->seedTMP = seed;
    menus->settingsPanel = settings;
    menus->soundText = soundText;
    menus->hapticsText = hapticsText;
    menus->musicText = musicText;
    menus->highQualityText = highQualityText;
    menus->cutHintText = cutHint;
    (void)hud;
    return menus;
}

}  // namespace pulpline
