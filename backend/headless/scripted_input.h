// ScriptedInput: headless input from a script — pointer presses, drags and releases at given frames.
// Script lines (blank lines and lines starting with # are ignored):
//   <frame> down <x> <y>     pointer pressed at pixel (x, y), origin bottom-left
//   <frame> move <x> <y>     pointer held, moved to (x, y)
//   <frame> up               pointer released
//   <frame> key <name> down|up   (Space, Escape, Return, Backspace, Tab, Left, Right, Up, Down,
//                                 W, A, S, D, Q, E, R, F, Z, X, C, LeftShift, LeftControl)
#pragma once

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace pulpline {

struct ScriptedEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp };
    int frame = 1;
    Kind kind = Kind::Move;
    Vector2 position{};
    KeyCode key = KeyCode::None;
};

class ScriptedInput : public InputSource {
  public:
    ScriptedInput() = default;
    explicit ScriptedInput(std::vector<ScriptedEvent> events);
    // Parses a script; on a bad line returns false with "line N: ..." in `error`.
    static bool Parse(const std::string& text, std::vector<ScriptedEvent>& out, std::string& error);
    // A key's name in a script ("Space", "Left", "LeftShift"); nullptr for a key scripts cannot name.
    static const char* KeyName(KeyCode key);
    void Add(ScriptedEvent e);

    void Sample(InputState& state, int frame, float time) override;

  private:
    std::vector<ScriptedEvent> events_;  // sorted by frame
    size_t next_ = 0;
};

}  // namespace pulpline
