/*
 * Connects the editor scene and the main scene through callbacks kept in the session and the
 * content. play puts the edited level into the content's set, switches the autopilot and loads
 * scene 1, where extras adds the Edit button and the overlay; back switches the autopilot off and
 * loads the editor scene. The registered editor scene holds the session strongly, the callbacks
 * weakly.
 */
#include "game/editor/editor_scenes.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/content/main_scene.h"
#include "game/editor/editor_play_overlay.h"
#include "game/editor/editor_scene.h"
#include "game/editor/editor_session.h"

namespace pulpline {

namespace {

// The Edit button, above the game's own interface in the top-left corner.
void BuildEditButton(const std::shared_ptr<EditorSession>& session) {
    GameObject* canvasObject = GameObject::Create("EditorCanvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->screenMatchMode = CanvasScaleMode::Expand;
    canvas->sortingOrder = 10;
    GameObject* g = GameObject::Create("EditButton", canvasObject->transform());
    g->AddComponent<RectTransform>()->Anchor({0.0f, 1.0f}, {220, 110}, {140, -70});
    auto* img = g->AddComponent<Image>();
    img->sprite = "rounded";
    img->color = Color::Rgb(255, 250, 240);
    g->AddComponent<Button>()->onClick.AddListener([weak = std::weak_ptr<EditorSession>(session)] {
        if (auto s = weak.lock(); s && s->back) s->back();
    });
    GameObject* caption = GameObject::Create("Caption", g->transform());
    caption->AddComponent<RectTransform>()->Fill();
    auto* t = caption->AddComponent<Text>();
    t->text = "Edit";
    t->fontSize = 52.0f;
    t->bold = true;
    t->color = Color::Rgb(30, 30, 45);
}

}  // namespace

void RegisterEditorScenes(SceneManager& scenes, const std::shared_ptr<GameContent>& content,
                          const std::shared_ptr<EditorSession>& session, EditorHooks hooks) {
    scenes.Register(kEditorScene, [session] { BuildEditorScene(session); });
    // play and back are stored in the session itself, so a shared pointer captured there would
    // make it own itself and never be freed.
    std::weak_ptr<EditorSession> weak = session;
    session->play = [content, weak, setAutopilot = hooks.setAutopilot](bool autopilot) {
        auto s = weak.lock();
        // Both refusals come before any flag or scene changes, so a false result leaves the editor
        // as it was.
        if (!s || !s->edit.problems().empty()) return false;
        if (!content->levels->Replace(s->edit.level())) return false;
        content->playLevelId = s->edit.level().id;
        // Set before the scene is loaded, because the overlay reads it to decide whether to
        // measure and draw.
        s->autoplaying = autopilot;
        if (setAutopilot) setAutopilot(autopilot);
        Runtime::Current()->scenes().LoadScene(1);
        return true;
    };
    session->back = [weak, setAutopilot = hooks.setAutopilot] {
        // Even if the session is gone, the thumb is handed back and the editor scene loaded.
        if (auto s = weak.lock()) s->autoplaying = false;
        if (setAutopilot) setAutopilot(false);
        Runtime::Current()->scenes().LoadScene(kEditorScene);
    };
    content->extras = [weak, autopilot = hooks.autopilot] {
        // Without a session the main scene is left as the game builds it.
        auto s = weak.lock();
        if (!s) return;
        BuildEditButton(s);
        GameObject* overlay = GameObject::Create("EditorPlayOverlay");
        auto* o = overlay->AddComponent<EditorPlayOverlay>();
        o->session = s;
        o->autopilot = autopilot;
        o->marks = GameObject::Create("EditorRouteMarks");
    };
}

}  // namespace pulpline
