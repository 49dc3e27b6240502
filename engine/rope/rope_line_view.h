// RopeLineView: draws a Rope through a LineRenderer on this object. Like InterpolatedPose it blends what
// the fixed steps moved: each fixed step it keeps the particles as they stood before the step, and after
// the frame's updates it writes the line between those and the present ones by Time::fixedStepBlend.
// Rope paid out or reeled in between steps changes the count at the spool end, so particles are paired
// from the character's end. Once torn, the rope is drawn as two pieces: the spool's on this object's
// line, the character's on tailLine (short bits between two tears are left out). Buffers are kept, so a
// running rope draws without allocating.
#pragma once

#include <span>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class LineRenderer;
class Rope;

class RopeLineView : public Cloneable<RopeLineView> {
  public:
    Ref<Rope> rope;              // empty: the first Rope on this object
    Ref<LineRenderer> tailLine;  // the character's piece once the rope is torn; hidden before
    // Drawn this far above the particles: a line drawn thicker than the rope then rests on the floor.
    float lift = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

  private:
    Ref<LineRenderer> line_;
    Vector3 Blended(int particle, float blend) const;
    void DrawPiece(LineRenderer& line, int firstElement, int endElement, float blend);

    std::vector<Vector3> previous_, points_;
    std::span<const Vector3> current_;
    int countShift_ = 0;
    bool hasPrevious_ = false;
};

}  // namespace pulpline
