// Text labels: a string drawn in one colour. Two kinds share TextLabel (what game code that only sets
// text and colour holds):
// - Text, an interface label laid out by its RectTransform on a canvas: fontSize in canvas units (the
//   line height), aligned inside the element's rect.
// - WorldText, a label in the 3D world (floating texts over the floor): drawn centred on its
//   Transform's world position, facing the camera, with a line height of fontSize x the Transform's
//   lossyScale.y world units (so scaling the object to 0 shrinks it away). WorldTextList holds the
//   enabled ones for the drawer.
// Colour alpha fades the whole label; an outline of outlineWidth (same units as fontSize) is drawn
// behind the glyphs when it is above 0, and behind both a soft shadow in shadowColor, shadowOffset (same
// units) down and to the right, when its alpha is above 0.
#pragma once

#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/object/component.h"
#include "engine/scene/runtime.h"

namespace pulpline {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class TextLabel : public Component {
  public:
    std::string text;
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::Center;
    bool bold = false;
    Color outlineColor = Color::black();
    float outlineWidth = 0.0f;
    Color shadowColor = Color::clear();
    float shadowOffset = 0.0f;

    virtual bool isWorldText() const = 0;

  protected:
    TextLabel() = default;
    TextLabel(const TextLabel&) = default;
};

class Text : public Cloneable<Text, TextLabel> {
  public:
    float fontSize = 64.0f;      // canvas units (line height)
    bool wrap = false;           // wrap at the rect's width; otherwise one line per '\n'
    bool shrinkToFit = true;     // scale a line that is wider than the rect down to fit it
    bool raycastTarget = false;  // counts as part of a Button's hit area

    bool isWorldText() const override { return false; }
};

class WorldText : public Cloneable<WorldText, TextLabel> {
  public:
    float fontSize = 1.0f;  // world units (line height) at scale 1

    bool isWorldText() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
};

class WorldTextList : public Service {
  public:
    std::vector<WorldText*> labels;  // in enabling order
};

}  // namespace pulpline
