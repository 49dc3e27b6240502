/*
 * Builds the title canvas from saved progress: a full background in the coming level's floor
 * colour, the game's name and a line naming the level. Two saved values drive it. The level id
 * picks the colour and decides between the two wordings, while the level number is only shown.
 */
#include "game/content/title_builder.h"

#include <string>

#include "engine/object/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/text_resources.h"

namespace pulpline {

namespace {

const Color kInk{0.12f, 0.12f, 0.16f, 0.85f};
const Color kShadow{0.1f, 0.05f, 0.15f, 0.35f};
const Color kPulp = Color::Rgb(255, 140, 60);
const Color kPlainFloor = Color::Rgb(255, 236, 200);

GameObject* Element(const char* name, GameObject* parent) {
    GameObject* g = GameObject::Create(name, parent->transform());
    g->AddComponent<RectTransform>();
    return g;
}

Text* Label(const char* name, GameObject* parent, const std::string& value, float size, Color colour,
            float anchorY) {
    GameObject* g = Element(name, parent);
    // The box, outline and shadow all follow the font size, so a label keeps its look at any size:
    // at 190 the box is 304 high, the outline 11.4 wide and the shadow offset 15.2.
    g->GetComponent<RectTransform>()->Anchor({0.5f, anchorY}, {1000, size * 1.6f});
    auto* t = g->AddComponent<Text>();
    t->text = value;
    t->fontSize = size;
    t->bold = true;
    t->color = colour;
    t->outlineColor = kInk;
    t->outlineWidth = size * 0.06f;
    t->shadowColor = kShadow;
    t->shadowOffset = size * 0.08f;
    return t;
}

// The floor colour of the level that will load, so the title leads into it.
Color FloorOfSavedLevel(const std::vector<LevelData>& levels, const std::vector<ThemeData>& themes) {
    if (levels.empty()) return kPlainFloor;
    const int id = Runtime::Current()->prefs().GetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
    // An id outside the list, negative or past its end, takes the first level's theme. The empty
    // list has already returned, so levels[0] exists.
    const LevelData& level = id >= 0 && id < static_cast<int>(levels.size()) ? levels[id] : levels[0];
    const ThemeData* theme = FindTheme(themes, level.theme);
    // A level may name a theme that is not among those given; the plain floor stands in for it.
    return theme ? theme->floor[0] : kPlainFloor;
}

}  // namespace

void BuildTitle(const std::vector<LevelData>& levels, const std::vector<ThemeData>& themes) {
    GameObject* canvasObject = GameObject::Create("TitleCanvas");
    canvasObject->AddComponent<Canvas>()->screenMatchMode = CanvasScaleMode::Expand;
    GameObject* back = Element("TitleBackground", canvasObject);
    back->GetComponent<RectTransform>()->Fill();
    back->AddComponent<Image>()->color = FloorOfSavedLevel(levels, themes);
    Label("Title", canvasObject, "Pulpline", 190.0f, kPulp, 0.6f);
    const int number = Runtime::Current()->prefs().GetInt(TextResources::KEY_GAME_LEVEL, 1);
    // Past the set, the saved level is an endless step.
    const int id = Runtime::Current()->prefs().GetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
    const int count = static_cast<int>(levels.size());
    // With 10 levels, ids 0 to 9 show the saved number, id 10 shows "Endless 1" and id 12 "Endless
    // 3". Without the count check an empty list would turn id 0 into "Endless 1".
    Label("TitleLevel", canvasObject,
          count > 0 && id >= count ? "Endless " + std::to_string(id - count + 1)
                                   : "Level " + std::to_string(number),
          90.0f, Color::white(), 0.5f);
}

}  // namespace pulpline
