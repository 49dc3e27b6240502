/*
 * Turns the object tree under a canvas into nodes with a rectangle in canvas units and a matrix to
 * screen pixels. Collect and CollectAll walk whole trees from the top, while Resolve lays out just
 * the chain of ancestors leading to one element. Both routes go through Place, which needs the
 * parent's finished rectangle and matrix, so parents are placed before their children. The
 * starting matrix is the canvas scale, and each element multiplies its own offset, turn and scale
 * onto what it inherits.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"

namespace pulpline {

// The product applies `o` first and this matrix second, so a parent's matrix goes on the left.
UiMatrix UiMatrix::operator*(const UiMatrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

UiMatrix UiMatrix::Inverse() const {
    const float det = a * d - b * c;
    // A matrix that flattens the plane, such as one with a scale of 0 on an axis, has no inverse;
    // a default UiMatrix is returned instead of dividing by almost nothing.
    if (std::fabs(det) < 1e-12f) return {};
    const float inv = 1.0f / det;
    const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiMatrix UiMatrix::Rotate(float degreesCcw) {
    const float r = degreesCcw * Mathf::Deg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

bool UiNode::Contains(Vector2 screen) const {
    // Taking the point back into the element's own frame lets a plain rectangle test work for
    // turned and scaled elements. The tolerance below is therefore in canvas units, not pixels.
    const Vector2 local = toScreen.Inverse().Apply(screen);
    // A small tolerance so points on an edge of a turned rect still count.
    const float e = 1e-3f;
    return local.x >= localRect.x - e && local.x <= localRect.x + localRect.width + e &&
           local.y >= localRect.y - e && local.y <= localRect.y + localRect.height + e;
}

namespace {

template <class T>
const T* EnabledComponent(const GameObject& g) {
    // A disabled component reads as absent, so code that uses the nodes need not check enabled()
    // itself.
    const T* c = g.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

UiQuad QuadOf(const UiMatrix& m, const Rect& r) {
    UiQuad q;
    // Corners run bottom-left, top-left, top-right, bottom-right, as named before the matrix turns
    // them.
    q.corners = {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}),
                 m.Apply({r.x + r.width, r.y + r.height}), m.Apply({r.x + r.width, r.y})};
    Vector2 lo = q.corners[0], hi = q.corners[0];
    for (const Vector2& p : q.corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    q.bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    q.center = m.Apply(r.center());
    const Vector2 xAxis = m.ApplyVector({1, 0});
    const Vector2 yAxis = m.ApplyVector({0, 1});
    // Size is measured along the turned axes, unlike the upright bounds: a 100 x 50 rect at scale
    // 2 is 200 x 100 at whatever angle.
    q.size = {r.width * xAxis.magnitude(), r.height * yAxis.magnitude()};
    q.rotation = std::atan2(xAxis.y, xAxis.x) * Mathf::Rad2Deg;
    return q;
}

// Places one element inside its parent's rect and frame (steps 1-3 of the header).
void Place(const GameObject& g, const Rect& parentRect, const UiMatrix& parentToScreen, UiNode& n) {
    const Transform* t = g.transform();
    const RectTransform* rt = g.GetComponent<RectTransform>();
    // An object without a RectTransform covers its parent's whole rectangle and pivots about the
    // centre.
    n.localRect = rt ? rt->RectIn(parentRect) : parentRect;
    const Vector2 pivotRel = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    const Vector3 lp = t->localPosition();
    // The offset goes in before the pivot is computed, so turning and scaling happen about the
    // moved pivot.
    n.localRect.x += lp.x;
    n.localRect.y += lp.y;
    const Vector2 pivot{n.localRect.x + n.localRect.width * pivotRel.x,
                        n.localRect.y + n.localRect.height * pivotRel.y};
    const Vector3 s = t->localScale();
    const float angle = t->localEulerAngles().z;
    // Read right to left: bring the pivot to the origin, scale, turn, then move back. With the
    // pivot at x = 50 and scale 2, x = 60 becomes 10, then 20, then 70.
    UiMatrix local = UiMatrix::Translate(pivot) * UiMatrix::Rotate(angle) * UiMatrix::Scale({s.x, s.y}) *
                     UiMatrix::Translate(-pivot);
    n.toScreen = parentToScreen * local;
    n.quad = QuadOf(n.toScreen, n.localRect);
    const float sx = n.toScreen.ApplyVector({1, 0}).magnitude(),
                sy = n.toScreen.ApplyVector({0, 1}).magnitude();
    // Uneven scaling is averaged: axes of 2 and 1 pixels per unit give 1.5.
    n.pixelsPerUnit = 0.5f * (sx + sy);
    n.image = EnabledComponent<Image>(g);
    n.text = EnabledComponent<TextLabel>(g);
    n.button = EnabledComponent<Button>(g);
    n.slider = EnabledComponent<Slider>(g);
    n.joystick = EnabledComponent<FloatingJoystick>(g);
}

// Appends the children of `g`, each followed at once by its own subtree, which gives draw order.
// `g` itself gets no node, and the top level is called with parent -1.
void Walk(const GameObject& g, int depth, int parent, const Rect& parentRect, const UiMatrix& parentToScreen,
          std::vector<UiNode>& out) {
    const Transform* t = g.transform();
    const int n = t->childCount();
    for (int i = 0; i < n; ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        // Checking activeSelf is enough here, because the callers check the canvas object's
        // ancestors and an inactive child ends its branch.
        if (!child->activeSelf()) continue;
        out.emplace_back();
        const int index = static_cast<int>(out.size()) - 1;
        UiNode& node = out.back();
        node.object = const_cast<GameObject*>(child);
        node.depth = depth;
        node.parent = parent;
        Place(*child, parentRect, parentToScreen, node);
        // `node` may move when `out` grows: copy what the children need first.
        const Rect rect = node.localRect;
        const UiMatrix m = node.toScreen;
        Walk(*child, depth + 1, index, rect, m, out);
    }
}

}  // namespace

void UiLayout::Collect(const Canvas& canvas, std::vector<UiNode>& out) {
    out.clear();
    const GameObject* root = canvas.gameObject();
    if (!root || !root->activeInHierarchy()) return;
    const float s = canvas.scaleFactor();
    Walk(*root, 0, -1, canvas.rect(), UiMatrix::Scale({s, s}), out);
}

void UiLayout::CollectAll(std::vector<UiNode>& out) {
    out.clear();
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    for (const Canvas* c : rt->Service<CanvasList>().canvases()) {
        // Nested canvases are skipped because the walk from their outer canvas already reaches
        // them.
        if (!c->isRootCanvas() || !c->gameObject()->activeInHierarchy()) continue;
        const size_t start = out.size();
        const float s = c->scaleFactor();
        Walk(*c->gameObject(), 0, -1, c->rect(), UiMatrix::Scale({s, s}), out);
        // Parent indices are per canvas; shift them into the combined list.
        for (size_t i = start; i < out.size(); ++i)
            if (out[i].parent >= 0) out[i].parent += static_cast<int>(start);
    }
}

// The search starts above the element, so a canvas's own object gets null unless another canvas
// sits higher up.
Canvas* UiLayout::CanvasOf(const GameObject& element) {
    Canvas* found = nullptr;
    for (Transform* t = element.transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;  // the outermost one
    return found;
}

namespace {
// Lays out the chain from the canvas down to `g`, parents first; `node` ends up as g's.
void ResolveChain(const GameObject& g, const Canvas& canvas, UiNode& node) {
    const Transform* parent = g.transform()->parent();
    // The recursion ends at a direct child of the canvas, which is placed against the canvas
    // rectangle at depth 0, as in Walk.
    if (!parent || parent->gameObject() == canvas.gameObject()) {
        const float s = canvas.scaleFactor();
        Place(g, canvas.rect(), UiMatrix::Scale({s, s}), node);
        node.depth = 0;
    } else {
        ResolveChain(*parent->gameObject(), canvas, node);
        // `node` holds the parent's result at this point, so what the child needs is copied out
        // before the reset.
        const Rect rect = node.localRect;
        const UiMatrix m = node.toScreen;
        const int depth = node.depth + 1;
        node = UiNode{};
        Place(g, rect, m, node);
        node.depth = depth;
    }
    node.object = const_cast<GameObject*>(&g);
}
}  // namespace

// Returns false and leaves `out` untouched when no canvas is above the element. Active state is
// not checked, so a hidden element can be resolved too.
bool UiLayout::Resolve(const GameObject& element, UiNode& out) {
    const Canvas* canvas = CanvasOf(element);
    if (!canvas) return false;
    out = UiNode{};
    ResolveChain(element, *canvas, out);
    return true;
}

// For a turned element this is the upright box around it; without a canvas it is an empty Rect at
// the origin.
Rect UiLayout::ScreenRect(const GameObject& element) {
    UiNode node;
    return Resolve(element, node) ? node.quad.bounds : Rect{};
}

}  // namespace pulpline
