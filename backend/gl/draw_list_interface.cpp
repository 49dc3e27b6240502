// The interface: panels, images, sliders, buttons, the joystick and text, as one list of quads.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "backend/gl/draw_list_internal.h"
#include "backend/gl/font.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"

namespace pulpline::gl {

using namespace draw_detail;

namespace {

// Names must match exactly, and an unknown name falls back to the plain rectangle. `parameter` is
// written only for gifts, so the caller has to initialise it and fill in what the other shapes
// need.
int ShapeOf(const Sprite& s, float& parameter) {
    const std::string& n = s.name;
    if (n.empty()) return kUiPlain;
    if (n == "rounded") return kUiRounded;
    if (n == "circle") return kUiCircle;
    if (n == "ring") return kUiRing;
    if (n == "knob") return kUiKnob;
    if (n == "star") return kUiStar;
    if (n == "arrow") return kUiArrow;
    if (n == "hand") return kUiHand;
    if (n == "gift") {
        parameter = 0.0f;
        return kUiGift;
    }
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that does not scan the rest of the name.
    if (n.rfind("gift_", 0) == 0) {
        // The 5 skips "gift_": "gift_7" gives 7. A suffix that does not begin with a number gives
        // 0, the same id as plain "gift".
        parameter = static_cast<float>(std::atoi(n.c_str() + 5));
        return kUiGift;
    }
    return kUiPlain;
}

// Bilinear point of a quad: s along the bottom edge, t up the left edge.
Vector2 QuadPoint(const UiQuad& q, float s, float t) {
    // Only corners 0 (bottom-left), 1 (top-left) and 3 (bottom-right) are read; corner 2 is
    // implied. Rotated and skewed rects work as long as they stay parallelograms.
    const Vector2 o = q.corners[0];
    const Vector2 ex{q.corners[3].x - o.x, q.corners[3].y - o.y};
    const Vector2 ey{q.corners[1].x - o.x, q.corners[1].y - o.y};
    return {o.x + ex.x * s + ey.x * t, o.y + ex.y * s + ey.y * t};
}

UiQuad AxisQuad(Vector2 centre, Vector2 size) {
    UiQuad q;
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    // Order is bottom-left, top-left, top-right, bottom-right, which QuadPoint relies on when it
    // takes corners 3 and 1 as the ends of its two edges.
    q.corners = {Vector2{centre.x - hx, centre.y - hy}, Vector2{centre.x - hx, centre.y + hy},
                 Vector2{centre.x + hx, centre.y + hy}, Vector2{centre.x + hx, centre.y - hy}};
    q.bounds = {centre.x - hx, centre.y - hy, size.x, size.y};
    q.center = centre;
    q.size = size;
    return q;
}

}  // namespace

// The u and v range both cuts the rect and becomes the uv written out, so a partial range shows
// part of the shape instead of squeezing it. With u from 0 to 0.4, the left 40% of the rect is
// drawn.
void DrawListBuilder::AddQuad(DrawList& out, const UiQuad& q, float u0, float v0, float u1, float v1, Color c,
                              int shape, float parameter) {
    if (c.a <= 0.0f || u1 <= u0 || v1 <= v0) return;
    const Vector2 p00 = QuadPoint(q, u0, v0), p01 = QuadPoint(q, u0, v1), p11 = QuadPoint(q, u1, v1),
                  p10 = QuadPoint(q, u1, v0);
    auto v = [&](Vector2 p, float u, float w) {
        // The size stored is that of the whole rect even when the range is cut, so corner radii
        // and proportions stay those of the full shape.
        out.ui.push_back({{p.x, p.y},
                          {u, w},
                          {c.r, c.g, c.b, c.a},
                          {static_cast<float>(shape), q.size.x, q.size.y, parameter}});
    };
    // Two counter-clockwise triangles (y points up) sharing the p00-p11 diagonal. The list has no
    // indices, so a quad is six vertices.
    v(p00, u0, v0);
    v(p10, u1, v0);
    v(p11, u1, v1);
    v(p00, u0, v0);
    v(p11, u1, v1);
    v(p01, u0, v1);
}

// Splits the label into lines, fits and aligns the block inside the quad, then emits one quad per
// visible glyph in up to three passes. Line breaking and measuring use the font's baked units;
// `scale` turns those into pixels.
void DrawListBuilder::AddText(DrawList& out, const Font& font, const TextLabel& label, float pixelHeight,
                              const UiQuad& quad, float tint) {
    if (label.text.empty() || pixelHeight <= 0.5f || label.color.a <= 0.0f) return;
    const bool bold = label.bold;
    float scale = pixelHeight / font.bakeLineHeight();
    const float w = quad.size.x, h = quad.size.y;
    // Wrapping and shrinking exist only for Text, so a null here switches both off for world text.
    const Text* uiText = label.isWorldText() ? nullptr : static_cast<const Text*>(&label);

    // Lines: split at '\n', and at the rect's width when wrapping. Kept as ranges of the string.
    lineRanges_.clear();
    const std::string& s = label.text;
    // The limit is converted to baked units once, so glyph advances can be summed below without
    // scaling each one.
    const float maxWidth = w / scale;
    size_t start = 0;
    // `<=` lets a trailing '\n' produce a last empty line: for "a\n" the ranges are (0,1) and
    // (2,2).
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        if (uiText && uiText->wrap && w > 0.0f) {
            size_t lineStart = start;
            // Greedy wrapping. With advances of 10 and a limit of 35, "ab cd" reaches 40 at 'c',
            // so it breaks at the space: ranges (0,2) and (3,5).
            while (lineStart < end) {
                size_t lastBreak = std::string::npos, i = lineStart;
                float width = 0.0f;
                while (i < end) {
                    size_t next = i;
                    const uint32_t cp = Font::NextCodepoint(s, next);
                    width += font.Find(cp, bold).advance;
                    // Without an earlier space there is nowhere to break, so a word wider than the
                    // rect stays whole and sticks out.
                    if (width > maxWidth && lastBreak != std::string::npos) break;
                    if (cp == ' ') lastBreak = i;
                    i = next;
                }
                if (i >= end) {
                    lineRanges_.emplace_back(lineStart, end);
                    break;
                }
                lineRanges_.emplace_back(lineStart, lastBreak);
                // Skips the space itself. The break was found before the current character, so
                // lineStart always moves forward and stays below end.
                lineStart = lastBreak + 1;
            }
            // The loop above never runs for an empty paragraph; this keeps its blank line.
            if (lineStart >= end && start == end) lineRanges_.emplace_back(start, end);
        } else {
            lineRanges_.emplace_back(start, end);
        }
        start = end + 1;
    }
    float widest = 0.0f;
    for (auto [a, b] : lineRanges_)
        widest = std::max(widest, font.MeasureLine(std::string_view(s).substr(a, b - a), bold));
    // Lines are not split again after shrinking. If the widest line is 500 baked units in a 200
    // pixel rect, scale drops from 0.5 to 0.4; line height is computed afterwards so it shrinks
    // too.
    if (uiText && uiText->shrinkToFit && w > 0.0f && widest * scale > w) scale = w / widest;
    const float lineHeight = font.bakeLineHeight() * scale;
    const float total = lineHeight * static_cast<float>(lineRanges_.size());

    int col = 1, row = 1;  // 0 left/top, 1 centre, 2 right/bottom
    switch (label.alignment) {
        case TextAlignment::TopLeft:
            col = 0, row = 0;
            break;
        case TextAlignment::Top:
            col = 1, row = 0;
            break;
        case TextAlignment::TopRight:
            col = 2, row = 0;
            break;
        case TextAlignment::Left:
            col = 0, row = 1;
            break;
        case TextAlignment::Center:
            col = 1, row = 1;
            break;
        case TextAlignment::Right:
            col = 2, row = 1;
            break;
        case TextAlignment::BottomLeft:
            col = 0, row = 2;
            break;
        case TextAlignment::Bottom:
            col = 1, row = 2;
            break;
        case TextAlignment::BottomRight:
            col = 2, row = 2;
            break;
    }
    // Height of the block's upper edge above the rect's bottom. For h 100 and total 40 it is 100,
    // 70 or 40 for top, centre and bottom.
    const float top = row == 0 ? h : (row == 1 ? (h + total) * 0.5f : total);

    // Edge vectors of the rect, per pixel.
    const Vector2 o = quad.corners[0];
    float rad = quad.rotation * Mathf::Deg2Rad;
    // Unit vectors along the rotated rect's edges, so layout below can work in unrotated pixels
    // from the bottom-left corner.
    const Vector2 ex{std::cos(rad), std::sin(rad)}, ey{-std::sin(rad), std::cos(rad)};
    auto toScreen = [&](float x, float y) {
        return Vector2{o.x + ex.x * x + ey.x * y, o.y + ex.y * x + ey.y * y};
    };

    const float dpp = font.distancePerPixel();
    // Widths are in the label's own units: canvas units for Text, world units for WorldText; both
    // scale with pixelHeight / fontSize.
    const float fontSize = label.isWorldText() ? static_cast<const WorldText&>(label).fontSize
                                               : static_cast<const Text&>(label).fontSize;
    // Screen pixels per label unit, used for outline and shadow sizes. It ignores shrinkToFit, so
    // those keep their on-screen size when the glyphs shrink.
    const float unitPx = fontSize > 0.0f ? pixelHeight / fontSize : 0.0f;
    // Bold text is drawn a little past the glyph's edge: a heavier display face.
    const float edge = bold ? 0.5f - 1.3f * dpp : 0.5f;
    // A lower threshold lies further outside the glyph. The width goes from label units to screen
    // pixels, to baked pixels, to field distance: width 2, unitPx 1, scale 0.5 and dpp 0.05 move
    // the edge from 0.5 to 0.3. The floor keeps it above the field's 0 at the quad border.
    const float outlineThreshold =
        label.outlineWidth > 0.0f ? std::max(0.06f, edge - label.outlineWidth * unitPx / scale * dpp) : edge;
    // Passes: the soft shadow, the outline, the glyphs.
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass covers the whole text before the next starts, so one glyph's shadow or outline
        // never covers a neighbour's face.
        Color c = pass == 2 ? label.color : (pass == 1 ? label.outlineColor : label.shadowColor);
        float threshold = edge, softness = 0.0f;
        Vector2 shift{};
        if (pass == 0) {
            if (label.shadowColor.a <= 0.0f || label.shadowOffset <= 0.0f) continue;
            // Under the outline's edge, blurred over a few pixels.
            const float px = label.shadowOffset * unitPx;
            threshold = outlineThreshold;
            // Never so soft that the glyph's quad shows at its edges (the field is 0 there).
            softness = std::max(0.0f, std::min({0.35f, px * 0.9f / scale * dpp, threshold - 0.1f}));
            // Right and down in the label's own frame. It is added before toScreen, so the shadow
            // turns with a rotated label.
            shift = {px * 0.35f, -px};
            // Multiplying by the text's alpha lets the shadow fade out together with the glyphs.
            c.a *= label.color.a;
        } else if (pass == 1) {
            if (label.outlineWidth <= 0.0f) continue;
            threshold = outlineThreshold;
            c.a *= label.color.a;
        }
        c = Color{c.r * tint, c.g * tint, c.b * tint, c.a};
        for (size_t li = 0; li < lineRanges_.size(); ++li) {
            const std::string_view line = std::string_view(s).substr(
                lineRanges_[li].first, lineRanges_[li].second - lineRanges_[li].first);
            const float lw = font.MeasureLine(line, bold) * scale;
            // Each line is aligned by its own width: in a 200 pixel rect an 80 pixel line starts
            // at 0, 60 or 120.
            float x = col == 0 ? 0.0f : (col == 1 ? (w - lw) * 0.5f : w - lw);
            const float baseline = top - lineHeight * static_cast<float>(li) - font.ascent() * scale;
            // Reset per line, so no kerning is applied across a line break.
            uint32_t prev = 0;
            for (size_t i = 0; i < line.size();) {
                // Advances `i` past the codepoint, which is why the loop header has no increment.
                const uint32_t cp = Font::NextCodepoint(line, i);
                if (prev) x += font.Kerning(prev, cp, bold) * scale;
                prev = cp;
                const Glyph& g = font.Find(cp, bold);
                // A glyph that is not visible adds no vertices but still moves the pen by its
                // advance.
                if (g.visible) {
                    const float x0 = x + g.x0 * scale + shift.x, x1 = x + g.x1 * scale + shift.x;
                    const float y0 = baseline + g.y0 * scale + shift.y,
                                y1 = baseline + g.y1 * scale + shift.y;
                    const Vector2 p00 = toScreen(x0, y0), p10 = toScreen(x1, y0), p11 = toScreen(x1, y1),
                                  p01 = toScreen(x0, y1);
                    auto v = [&](Vector2 p, float u, float vv) {
                        // Glyphs reuse the shape slots: scale and softness sit where other shapes
                        // keep the rect's width and height.
                        out.ui.push_back({{p.x, p.y},
                                          {u, vv},
                                          {c.r, c.g, c.b, c.a},
                                          {static_cast<float>(kUiGlyph), scale, softness, threshold}});
                    };
                    v(p00, g.u0, g.v0);
                    v(p10, g.u1, g.v0);
                    v(p11, g.u1, g.v1);
                    v(p00, g.u0, g.v0);
                    v(p11, g.u1, g.v1);
                    v(p01, g.u0, g.v1);
                }
                x += g.advance * scale;
            }
        }
    }
}

// Projects each label's position to a pixel and lays the text out there, upright and facing the
// screen. out.camera and the framebuffer size must be filled in before this runs.
void DrawListBuilder::AddWorldTexts(DrawList& out, const Font* font) {
    if (!font) return;
    const FrameCamera& fc = out.camera;
    const float tanHalf = std::tan(fc.fieldOfView * Mathf::Deg2Rad * 0.5f);
    for (const WorldText* label : Runtime::Current()->Service<WorldTextList>().labels) {
        if (!Drawable(label) || label->text.empty()) continue;
        const Vector3 p = label->transform()->position();
        const float depth = Vector3::Dot(p - fc.position, fc.forward);
        // Points behind the camera would project mirrored, and the division by depth below needs a
        // value well above zero.
        if (depth <= 0.05f) continue;
        const Vector3 ndc = fc.viewProjection.MultiplyPoint(p);
        const Vector2 screen{(ndc.x * 0.5f + 0.5f) * out.width, (ndc.y * 0.5f + 0.5f) * out.height};
        const float worldHeight = label->fontSize * label->transform()->lossyScale().y;
        // The view is 2 * depth * tanHalf world units high at this depth. With a 60 degree field
        // of view, depth 10 and 1920 pixels, that is about 11.55 units, so text 1 unit high gets
        // about 166 pixels.
        const float pixelHeight = worldHeight / (2.0f * depth * tanHalf) * out.height;
        if (pixelHeight < 1.0f) continue;
        // A rect centred on the point, as wide as the text.
        const float width =
            font->MeasureLine(label->text, label->bold) * pixelHeight / font->bakeLineHeight();
        AddText(out, *font, *label, pixelHeight, AxisQuad(screen, {width + 2.0f, pixelHeight}), 1.0f);
    }
}

// Walks the nodes in collected order, which is also the drawing order: later nodes cover earlier
// ones, and within a node the text comes last, over its image.
void DrawListBuilder::AddInterface(DrawList& out, const Font* font) {
    UiLayout::CollectAll(nodes_);
    // Parallel to nodes_. A parent must come before its children in the list, otherwise they would
    // read the initial 1 instead of its tint.
    nodeTint_.assign(nodes_.size(), 1.0f);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const UiNode& node = nodes_[i];
        // A pressed button darkens itself and everything on it.
        float tint = node.parent >= 0 ? nodeTint_[node.parent] : 1.0f;
        // Factors multiply down the tree, and pressed wins over not interactable on the same
        // button. A disabled button inside a pressed one gets 0.82 * 0.7 = 0.574.
        if (node.button && node.button->isPressed())
            tint *= 0.82f;
        else if (node.button && !node.button->interactable)
            tint *= 0.7f;
        nodeTint_[i] = tint;

        if (node.image && node.image->color.a > 0.0f) {
            const Image& img = *node.image;
            // Has to start at 0, because ShapeOf leaves it untouched for everything but gifts.
            float parameter = 0.0f;
            const int shape = ShapeOf(img.sprite, parameter);
            UiQuad q = node.quad;
            // Pictures are fitted into a centred square, while plain and rounded panels still
            // stretch. A 200 x 100 rect gives su 0.5 and sv 1, so the square spans s from 0.25 to
            // 0.75 over the full height.
            if (img.preserveAspect && shape != kUiPlain && shape != kUiRounded) {
                const float side = std::min(q.size.x, q.size.y);
                const float su = side / std::max(q.size.x, 1e-3f), sv = side / std::max(q.size.y, 1e-3f);
                const Vector2 a = QuadPoint(q, 0.5f - su * 0.5f, 0.5f - sv * 0.5f);
                UiQuad sq = q;
                const Vector2 b = QuadPoint(q, 0.5f + su * 0.5f, 0.5f - sv * 0.5f);
                const Vector2 c = QuadPoint(q, 0.5f - su * 0.5f, 0.5f + sv * 0.5f);
                // The top-right corner completes the parallelogram as b + c - a, which keeps the
                // node's rotation.
                sq.corners = {a, c, Vector2{b.x + c.x - a.x, b.y + c.y - a.y}, b};
                sq.size = {side, side};
                q = sq;
            }
            // 36 canvas units, capped at half the shorter side so that opposite corners cannot
            // overlap: a 300 x 50 panel at one pixel per unit gets 25 and becomes a pill.
            if (shape == kUiRounded)
                parameter = std::min(0.5f * std::min(q.size.x, q.size.y), 36.0f * node.pixelsPerUnit);
            float u0, v0, u1, v1;
            img.VisibleRange(u0, v0, u1, v1);
            const Color c{img.color.r * tint, img.color.g * tint, img.color.b * tint, img.color.a};
            AddQuad(out, q, u0, v0, u1, v1, c, shape, parameter);
        }
        if (node.slider && !node.slider->fillRect && !node.image) {
            // A bare slider: draw a track and its fill.
            const float r = 0.5f * std::min(node.quad.size.x, node.quad.size.y);
            AddQuad(out, node.quad, 0, 0, 1, 1, Color{0, 0, 0, 0.25f}, kUiRounded, r);
            // The fill is the track's own shape cut at the value, so its left end matches the
            // track's rounding. At value 0 AddQuad rejects the empty range and only the track
            // shows.
            AddQuad(out, node.quad, 0, 0, Mathf::Clamp01(node.slider->normalizedValue()), 1,
                    Color{0.35f * tint, 0.85f * tint, 0.4f * tint, 1.0f}, kUiRounded, r);
        }
        if (node.joystick && !node.joystick->background && node.joystick->isPressed()) {
            // A joystick without its own pictures: a soft ring where the thumb landed and a knob.
            const float radius = node.joystick->radiusPixels();
            const Vector2 base = node.joystick->basePosition(), knob = node.joystick->knobPosition();
            // Squares are sized by full width: a radius of 100 gives a 230 pixel disc and ring and
            // a 95 pixel knob. The order matters, since the knob has to cover the ring.
            AddQuad(out, AxisQuad(base, {radius * 2.3f, radius * 2.3f}), 0, 0, 1, 1, Color{1, 1, 1, 0.28f},
                    kUiCircle, 0);
            AddQuad(out, AxisQuad(base, {radius * 2.3f, radius * 2.3f}), 0, 0, 1, 1, Color{1, 1, 1, 0.8f},
                    kUiRing, 0);
            AddQuad(out, AxisQuad(knob, {radius * 0.95f, radius * 0.95f}), 0, 0, 1, 1, Color::white(),
                    kUiKnob, 0);
        }
        // The isWorldText check also makes the cast to Text below valid.
        if (node.text && font && !node.text->isWorldText()) {
            const auto& t = static_cast<const Text&>(*node.text);
            AddText(out, *font, t, t.fontSize * node.pixelsPerUnit, node.quad, tint);
        }
    }
}

}  // namespace pulpline::gl
