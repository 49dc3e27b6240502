/*
 * Stores the points of a line and computes the box that encloses its drawn width. Single-point
 * access tolerates bad indexes, while replacing the whole line reuses the vector's storage.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/object/transform.h"

namespace pulpline {

void LineRenderer::set_positionCount(int count) {
    positions_.resize(static_cast<size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[index] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[index] : Vector3{};
}

// The source must not point into this line's own storage, which reserve may move before assign
// reads it.
void LineRenderer::SetPositions(const Vector3* points, int count) {
    if (!points || count <= 0) {
        positions_.clear();
        return;
    }
    // A growing line (a rope paying out) grows its room by halves, not by every point.
    if (positions_.capacity() < static_cast<size_t>(count)) positions_.reserve(static_cast<size_t>(count) * 3 / 2);
    positions_.assign(points, points + count);
}

void LineRenderer::SetColors(Color start, Color end) {
    // Alpha has its own keys in the gradient, so each end's alpha is passed a second time.
    colorGradient.SetKeys({{start, 0.0f}, {end, 1.0f}}, {{start.a, 0.0f}, {end.a, 1.0f}});
}

RenderBounds LineRenderer::bounds() const {
    if (positions_.empty()) return {};
    Vector3 lo = positions_[0], hi = positions_[0];
    for (const Vector3& p : positions_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    // Padding is the wider end's radius: widths 0.1 and 0.3 with multiplier 2 give 0.3.
    const float r = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    RenderBounds b = RenderBounds::FromMinMax(lo - Vector3{r, r, r}, hi + Vector3{r, r, r});
    const Transform* t = transform();
    return useWorldSpace || !t ? b : TransformBounds(b, t->localToWorldMatrix());
}

}  // namespace pulpline
