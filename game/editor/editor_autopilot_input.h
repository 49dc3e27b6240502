// EditorAutopilotInput: the autopilot's thumb for a level played from the editor, with the designer's
// keys still heard, so Tab goes back to editing while it plays. A touch or click of the designer's
// while the autopilot plays means the same (a phone has no Tab key).
#pragma once

#include "engine/input/input.h"

namespace pulpline {

class EditorAutopilotInput : public InputSource {
  public:
    explicit EditorAutopilotInput(InputSource& autopilot) : autopilot_(autopilot) {}

    // Whose keys are heard; null: none.
    void SetPlayer(InputSource* player) { player_ = player; }

    void Sample(InputState& state, int frame, float time) override;

  private:
    InputSource& autopilot_;
    InputSource* player_ = nullptr;
    InputState players_;  // the designer's own input, kept apart from the autopilot's pointer
};

}  // namespace pulpline
