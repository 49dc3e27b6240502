// EditorPlayOverlay: in the main scene while a level is played from the editor. The Edit button and
// the Tab key go back to editing. While the autopilot plays it draws the route it planned and, by
// each hazard, the closest the rope has come to its danger zone so far.
#pragma once

#include <memory>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class Autopilot;
class GameObject;
struct EditorSession;

class EditorPlayOverlay : public Cloneable<EditorPlayOverlay> {
  public:
    std::shared_ptr<EditorSession> session;
    const Autopilot* autopilot = nullptr;
    Ref<GameObject> marks;

    void Update() override;

  private:
    void Measure();
    void Redraw();

    std::vector<float> closest_;  // per danger zone, this attempt
    std::vector<int> shown_;      // the same in hundredths, as drawn: redrawn only when one changes
    size_t routeShown_ = 0;
    float routeCost_ = -1.0f;
};

}  // namespace pulpline
