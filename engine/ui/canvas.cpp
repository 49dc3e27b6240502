/*
 * Turns a screen size into a canvas scale and keeps the enabled canvases in draw order. The scale
 * feeds size() and rect(), which are worked out from the live runtime on each call, so a changed
 * screen size shows up without any notification. Enabling and disabling a canvas adds it to and
 * removes it from the runtime's CanvasList, and its Update drives the shared input pass.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/ui_input.h"

namespace pulpline {

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
    // The logarithms below need positive ratios and size() divides by the result, so an empty
    // screen or reference gives 1.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    match = Mathf::Clamp01(match);
    // Blending in log space keeps halfway matches symmetric (twice as wide and half as tall is 1).
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // A 2160 x 1920 screen with a 1080 x 1920 reference and match 0.5 has logW 1 and logH 0, so
    // the scale is 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, CanvasScaleMode mode, float match) {
    if (mode == CanvasScaleMode::Expand && reference.x > 0.0f && reference.y > 0.0f)
        return std::min(ScaleFor(screen, reference, 0.0f), ScaleFor(screen, reference, 1.0f));
    return ScaleFor(screen, reference, match);
}

float Canvas::scaleFactor() const {
    Runtime* rt = Runtime::Current();
    if (!rt) return 1.0f;
    return ScaleFor({static_cast<float>(rt->screenWidth()), static_cast<float>(rt->screenHeight())},
                    referenceResolution, screenMatchMode, matchWidthOrHeight);
}

Vector2 Canvas::size() const {
    Runtime* rt = Runtime::Current();
    if (!rt) return referenceResolution;
    const float s = scaleFactor();
    return {rt->screenWidth() / s, rt->screenHeight() / s};
}

Rect Canvas::rect() const {
    const Vector2 s = size();
    return {0, 0, s.x, s.y};
}

bool Canvas::isRootCanvas() const {
    // The walk starts at the parent, so the canvas never finds itself.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    if (Runtime* rt = Runtime::Current()) rt->Service<CanvasList>().Add(this);
}

void Canvas::OnDisable() {
    if (Runtime* rt = Runtime::Current()) rt->Service<CanvasList>().Remove(this);
}

void Canvas::Update() {
    UiInput& pass = UiInput::Current();
    pass.Process();
    pass.DeliverClicks();
}

// sortingOrder is read only on insertion: a listed canvas whose order changes keeps its place
// until it is removed and added again.
void CanvasList::Add(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
    // Stable by sorting order: equal orders keep their enabling order.
    auto it = std::upper_bound(canvases_.begin(), canvases_.end(), c, [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    canvases_.insert(it, c);
}

void CanvasList::Remove(Canvas* c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

}  // namespace pulpline
