/*
 * Builds the editing view in code: a light, a tiled floor, a camera looking straight down, an
 * empty parent for the marks, and a canvas with a text panel and rows of buttons.
 * EditorCameraPosition works out the framing from the level, and BuildEditorScene uses it when the
 * session remembers no camera position. Buttons carry just an action and look for the LevelEditor
 * when clicked. That component is created last, because it is handed the session, camera, panel
 * and marks made before it.
 */
#include "game/editor/editor_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_input.h"
#include "game/editor/editor_session.h"
#include "game/editor/level_editor.h"

namespace pulpline {

namespace {

constexpr float kFov = 50.0f;
constexpr float kMargin = 0.8f;  // world units round the box and the spool
// Screen heights the panel above and the toolbar below cover.
constexpr float kTopFraction = 0.19f, kBottomFraction = 0.2f;

// Adds the RectTransform at once, since Label and ToolButton fetch it back and use it without a
// null test.
GameObject* Element(const char* name, GameObject* parent) {
    GameObject* g = GameObject::Create(name, parent->transform());
    g->AddComponent<RectTransform>();
    return g;
}

Text* Label(GameObject* parent, const char* name, float size, Vector2 anchor, Vector2 box, Vector2 offset) {
    GameObject* g = Element(name, parent);
    g->GetComponent<RectTransform>()->Anchor(anchor, box, offset);
    auto* t = g->AddComponent<Text>();
    t->fontSize = size;
    t->color = Color::Rgb(30, 30, 45);
    return t;
}

void ToolButton(GameObject* bar, const char* caption, LevelEditor::Action action, int column, int row) {
    GameObject* g = Element(caption, bar);
    // Six columns 175 apart are centred on the screen, from -437.5 to 437.5, which leaves 7
    // between buttons 168 wide. Rows stand at 70, 180 and 290 from the bottom edge, so row 0 is
    // the lowest. Another column count needs a new starting offset.
    g->GetComponent<RectTransform>()->Anchor(
        {0.5f, 0.0f}, {168, 96},
        {-437.5f + 175.0f * static_cast<float>(column), 70.0f + 110.0f * static_cast<float>(row)});
    auto* img = g->AddComponent<Image>();
    img->sprite = "rounded";
    img->color = Color::Rgb(255, 250, 240);
    auto* button = g->AddComponent<Button>();
    // Looked up when pressed: the editor is rebuilt with its scene.
    button->onClick.AddListener([action] {
        // If no LevelEditor is found, the press does nothing.
        if (LevelEditor* editor = FindObjectOfType<LevelEditor>()) editor->Act(action);
    });
    Text* t = Label(g, "Caption", 40.0f, {0.5f, 0.5f}, {160, 90}, {});
    t->text = caption;
    t->bold = true;
}

}  // namespace

Vector3 EditorCameraPosition(const LevelData& level, float aspect, float fov) {
    const auto& b = level.bounds;
    // The spool may stand outside the box, so each side takes whichever of the two lies further
    // out before the margin is added.
    const float xMin = std::min(b[0], level.spool.x) - kMargin,
                xMax = std::max(b[1], level.spool.x) + kMargin;
    const float zMin = std::min(b[4], level.spool.z) - kMargin,
                zMax = std::max(b[5], level.spool.z) + kMargin;
    const float tanHalf = std::tan(0.5f * fov * Mathf::Deg2Rad);
    // The level fills the band between the panel and the toolbar.
    const float band = 1.0f - kTopFraction - kBottomFraction;
    // Depth has to fit in the free band alone, width in the whole screen, and the greater height
    // satisfies both. With a field of view of 50 degrees, a depth of 10 needs 10 / (2 * 0.466 *
    // 0.61), about 17.6; a width of 8 at aspect 0.5 needs about 17.2, so 17.6 is taken.
    const float height =
        std::max((zMax - zMin) / (2.0f * tanHalf * band), (xMax - xMin) / (2.0f * tanHalf * aspect));
    const float span = 2.0f * height * tanHalf;  // world z the screen shows
    // The band's centre is at 0.2 + 0.305 = 0.505 of the screen's height, not 0.5. The camera
    // therefore moves by -0.005 of the span in z, which lifts the level on screen to the middle of
    // the band. Changing either fraction shifts this by itself.
    const float bandCentre = kBottomFraction + 0.5f * band;
    return {0.5f * (xMin + xMax), b[2] + height, 0.5f * (zMin + zMax) + (0.5f - bandCentre) * span};
}

void BuildEditorScene(const std::shared_ptr<EditorSession>& session) {
    GameObject* lightObject = GameObject::Create("Directional Light");
    lightObject->transform()->SetEulerAngles({60.0f, -30.0f, 0.0f});
    lightObject->AddComponent<Light>()->intensity = 1.0f;

    GameObject* floor = GameObject::Create("Floor");
    auto* floorRenderer = floor->AddComponent<MeshRenderer>();
    floorRenderer->mesh = Mesh::Plane(200.0f, 200.0f, 1);
    auto floorMaterial = Material::Create("EditorFloor", Color::Rgb(236, 238, 242));
    floorMaterial->texture = TextureKind::Checker;
    floorMaterial->SetColor("_PatternColor", Color::Rgb(226, 229, 235));
    floorMaterial->SetTextureScale("_BaseMap", {200.0f, 200.0f});  // one grid unit a tile
    floorRenderer->sharedMaterial = floorMaterial;
    floorRenderer->castShadows = false;

    GameObject* cameraObject = GameObject::Create("Editor Camera");
    cameraObject->set_tag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = kFov;
    camera->farClipPlane = 1000.0f;
    camera->backgroundColor = Color::Rgb(236, 238, 242);
    // A position kept in the session wins over the framing, so a return from play finds the view
    // where it was. The aspect is held to at least 0.1 because the framing divides by it.
    cameraObject->transform()->SetPosition(session->cameraPosition.value_or(
        EditorCameraPosition(session->edit.level(), std::max(camera->aspect(), 0.1f), kFov)));
    // A pitch of 90 degrees looks straight down with +z up the screen, which the framing above
    // takes for granted.
    cameraObject->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f});

    GameObject* marks = GameObject::Create("EditorMarks");

    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>()->screenMatchMode = CanvasScaleMode::Expand;
    GameObject* top = Element("Panel", canvasObject);
    top->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {1060, 330}, {0, -10});
    auto* card = top->AddComponent<Image>();
    card->sprite = "rounded";
    card->color = Color{1, 1, 1, 0.85f};
    Text* panel = Label(top, "PanelText", 38.0f, {0.5f, 0.5f}, {1020, 310}, {});
    panel->alignment = TextAlignment::TopLeft;
    panel->shrinkToFit = true;

    GameObject* bar = Element("Toolbar", canvasObject);
    bar->GetComponent<RectTransform>()->Fill();
    using A = LevelEditor::Action;
    // The first line here becomes the bottom row of the toolbar, as ToolButton counts rows
    // upwards. The loops below use the same 3 by 6; an entry left out would pass a null caption.
    const std::pair<const char*, A> tools[3][6] = {
        {{"Undo", A::Undo},
         {"Redo", A::Redo},
         {"Grid", A::Grid},
         {"Play", A::Play},
         {"Auto", A::Autoplay},
         {"Save", A::Save}},
        {{"< Kind", A::PreviousKind},
         {"Kind >", A::NextKind},
         {"Turn", A::TurnRight},
         {"Bigger", A::Bigger},
         {"Smaller", A::Smaller},
         {"Delete", A::Delete}},
        {{"< Field", A::PreviousField},
         {"Field >", A::NextField},
         {"Less", A::FieldLess},
         {"More", A::FieldMore},
         {"Turn <", A::TurnLeft},
         {"Deselect", A::Deselect}},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
            ToolButton(bar, tools[row][column].first, tools[row][column].second, column, row);

    GameObject* editorObject = GameObject::Create("LevelEditor");
    auto* editor = editorObject->AddComponent<LevelEditor>();
    // Filled in after the component exists, so its constructor cannot use them.
    editor->session = session;
    editor->camera = camera;
    editor->panel = panel;
    editor->marks = marks;
}

}  // namespace pulpline
