// Test helper: a small main scene with the game flow's pieces — CoroutineUtils, the four panels with
// their labels and gift meter, MenuManager and GameManager — registered as scene 1 so replays and next
// levels reload it. `MenuObjects()` reaches the objects of the scene loaded last.
#pragma once

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/game_manager.h"
#include "game/ui/menu_manager.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline::test {

struct MenuSceneSettings {
    float uiDelayTime = 3.0f;
    bool deleteData = false;
};

// Handles into the scene built last, for tests to read. BuildMenuScene refills them on each load,
// so an object copied out of here before a replay belongs to the earlier scene; ask MenuObjects()
// again after a reload.
struct MenuSceneObjects {
    Ref<GameManager> game;
    Ref<MenuManager> menus;
    Ref<GameObject> menuPanel, gamePlayPanel, gameOverPanel, gameFinishedPanel, tutorialPanel, collectPopUp;
    Ref<Text> levelLabel, header, caption;
    Ref<Image> giftImage, collectImage;
};

// BuildMenuScene is registered as a function without parameters, so its settings reach it through
// this static. They stay in place between loads, which gives a replay the same delay and
// deleteData as the first load.
inline MenuSceneSettings& SceneSettings() {
    static MenuSceneSettings settings;
    return settings;
}
inline MenuSceneObjects& MenuObjects() {
    static MenuSceneObjects objects;
    return objects;
}

inline void BuildMenuScene() {
    MenuSceneObjects& s = MenuObjects();
    // Drops the handles of the previous load before new ones are filled in.
    s = {};
    GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // Panels start hidden and fill the canvas; which of them shows is left to MenuManager once the
    // game runs.
    auto panel = [&](const char* name) {
        GameObject* g = GameObject::Create(name, canvas->transform());
        g->AddComponent<RectTransform>()->Fill();
        g->SetActive(false);
        return g;
    };
    auto text = [](const char* name, Transform* parent) {
        GameObject* g = GameObject::Create(name, parent);
        g->AddComponent<RectTransform>();
        return g->AddComponent<Text>();
    };
    GameObject* menu = panel("MenuPanel");
    GameObject* play = panel("GamePlayPanel");
    GameObject* over = panel("GameOverPanel");
    GameObject* finished = panel("GameFinishedPanel");
    GameObject* popUp = panel("CollectPopUp");
    // Made without the panel helper: it sits under the gameplay panel instead of the canvas and is
    // not switched off itself, so hiding its parent is what hides it at first.
    GameObject* tutorial = GameObject::Create("Tutorial", play->transform());
    tutorial->AddComponent<RectTransform>();
    s.menuPanel = menu;
    s.gamePlayPanel = play;
    s.gameOverPanel = over;
    s.gameFinishedPanel = finished;
    s.tutorialPanel = tutorial;
    s.collectPopUp = popUp;
    s.levelLabel = text("Level", play->transform());
    s.header = text("Header", finished->transform());
    s.caption = text("Caption", finished->transform());
    GameObject* gift = GameObject::Create("Gift", finished->transform());
    gift->AddComponent<RectTransform>();
    s.giftImage = gift->AddComponent<Image>();
    // The gift image serves as a meter, which needs the Filled type to be drawn in part.
    s.giftImage->type = Image::Type::Filled;
    GameObject* collect = GameObject::Create("CollectImage", popUp->transform());
    collect->AddComponent<RectTransform>();
    s.collectImage = collect->AddComponent<Image>();

    GameObject* menusObject = GameObject::Create("Menus");
    // Inactive while its fields are set, so that the component's lifecycle calls come with
    // SetActive(true), when the panels and labels are in place. Activating earlier would let it
    // start on empty references.
    menusObject->SetActive(false);
    auto* m = menusObject->AddComponent<MenuManager>();
    m->menuPanel = menu;
    m->gamePlayPanel = play;
    m->gameOverPanel = over;
    m->gameFinishedPanel = finished;
    m->collectPopUp = popUp;
    m->collectImage = s.collectImage;
    // Number 2 has two sprites and number 1 has one, so tests meet both a single candidate and a
    // choice between gift_2 and gift_2b.
    m->giftSpritesList = {{1, "gift_1"}, {2, "gift_2"}, {2, "gift_2b"}};
    m->giftImage = s.giftImage;
    m->headerText = s.header;
    m->buttonText = s.caption;
    m->tutorialPanel = tutorial;
    m->levelTMP = s.levelLabel;
    menusObject->SetActive(true);
    s.menus = m;

    // Created last, when CoroutineUtils, the panels and an active MenuManager already exist for it
    // to find. It is held inactive during setup for the same reason as Menus.
    GameObject* gameObject = GameObject::Create("GameManager");
    gameObject->SetActive(false);
    auto* g = gameObject->AddComponent<GameManager>();
    // Must equal the number LoadMenuScene registers, or a replay would ask for a different scene.
    g->mainSceneId = 1;
    g->uiDelayTime = SceneSettings().uiDelayTime;
    g->deleteData = SceneSettings().deleteData;
    gameObject->SetActive(true);
    s.game = g;
}

// Registers the scene as number 1 and loads it; after one frame the game is Started.
inline void LoadMenuScene(Runtime& rt, MenuSceneSettings settings = {}) {
    // Stored before LoadScene, since the builder reads them. A call without settings puts back the
    // 3 second delay and deleteData = false, so values from an earlier test do not carry over.
    SceneSettings() = settings;
    rt.scenes().Register(1, BuildMenuScene);
    rt.scenes().LoadScene(1);
}

}  // namespace pulpline::test
