// LineRenderer: a polyline drawn as a lit round tube (the rope, tutorial paths). Width and colour run along
// the line from its first to its last point; the colour is the material's "_BaseColor" times the
// gradient (white by default), so recolouring the material recolours the line.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vector3.h"
#include "engine/render/renderer.h"

namespace pulpline {

class LineRenderer : public Cloneable<LineRenderer, Renderer> {
  public:
    float startWidth = 0.1f, endWidth = 0.1f;  // tube diameter, world units
    float widthMultiplier = 1.0f;
    Gradient colorGradient;
    bool useWorldSpace = true;  // false: points are in this object's local space
    bool flat = false;          // a flat ribbon lying on the floor instead of a tube (paths)

    int positionCount() const { return static_cast<int>(positions_.size()); }
    void set_positionCount(int count);              // new points start at the origin; negative counts as 0
    void SetPosition(int index, Vector3 position);  // ignored out of range
    Vector3 GetPosition(int index) const;           // zero out of range
    // Replaces every point (reuses storage: no allocation once warmed up).
    void SetPositions(const Vector3* points, int count);
    void SetPositions(const std::vector<Vector3>& points) {
        SetPositions(points.data(), static_cast<int>(points.size()));
    }
    const std::vector<Vector3>& positions() const { return positions_; }
    // Solid colours at both ends (replaces the gradient).
    void SetColors(Color start, Color end);
    // Diameter at t in 0..1 along the line.
    float WidthAt(float t) const { return (startWidth + (endWidth - startWidth) * t) * widthMultiplier; }

    RendererKind kind() const override { return RendererKind::Line; }
    RenderBounds bounds() const override;

  private:
    std::vector<Vector3> positions_;
};

}  // namespace pulpline
