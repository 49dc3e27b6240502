/*
 * Copies the designer's keys into the frame's input first, with a press of their pointer arriving
 * as Tab, then lets the autopilot sample into the same state.
 */
#include "game/editor/editor_autopilot_input.h"

namespace pulpline {

void EditorAutopilotInput::Sample(InputState& state, int frame, float time) {
    if (player_) {
        players_.BeginFrame();
        player_->Sample(players_, frame, time);
        for (size_t k = 1; k < static_cast<size_t>(KeyCode::Count); ++k)
            state.SetKey(static_cast<KeyCode>(k), players_.keyHeld[k]);
        if (players_.pointerDown) state.SetKey(KeyCode::Tab, true);
    }
    autopilot_.Sample(state, frame, time);
}

}  // namespace pulpline
