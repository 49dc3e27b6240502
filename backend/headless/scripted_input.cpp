#include "backend/headless/scripted_input.h"

#include <algorithm>
#include <sstream>

namespace pulpline {

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
}

void ScriptedInput::Add(ScriptedEvent e) {
    auto it = std::upper_bound(events_.begin() + static_cast<long>(next_), events_.end(), e,
                               [](auto& a, auto& b) { return a.frame < b.frame; });
    events_.insert(it, e);
}

static KeyCode KeyByName(const std::string& n) {
    static const std::pair<const char*, KeyCode> names[] = {{"Space", KeyCode::Space},
                                                            {"Escape", KeyCode::Escape},
                                                            {"W", KeyCode::W},
                                                            {"A", KeyCode::A},
                                                            {"S", KeyCode::S},
                                                            {"D", KeyCode::D},
                                                            {"Left", KeyCode::LeftArrow},
                                                            {"Right", KeyCode::RightArrow},
                                                            {"Up", KeyCode::UpArrow},
                                                            {"Down", KeyCode::DownArrow}};
    for (auto& [name, key] : names)
        if (n == name) return key;
    return KeyCode::None;
}

bool ScriptedInput::Parse(const std::string& text, std::vector<ScriptedEvent>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        ScriptedEvent e;
        std::string verb;
        if (!(in >> e.frame >> verb) || e.frame < 1) {
            error = "line " + std::to_string(number) + ": expected \"<frame> <down|move|up|key> ...\"";
            return false;
        }
        if (verb == "down" || verb == "move") {
            e.kind = verb == "down" ? ScriptedEvent::Kind::Down : ScriptedEvent::Kind::Move;
            if (!(in >> e.position.x >> e.position.y)) {
                error = "line " + std::to_string(number) + ": " + verb + " needs x and y pixels";
                return false;
            }
        } else if (verb == "up") {
            e.kind = ScriptedEvent::Kind::Up;
        } else if (verb == "key") {
            std::string name, state;
            in >> name >> state;
            e.key = KeyByName(name);
            if (e.key == KeyCode::None || (state != "down" && state != "up")) {
                error = "line " + std::to_string(number) + ": key needs a known key name and down or up";
                return false;
            }
            e.kind = state == "down" ? ScriptedEvent::Kind::KeyDown : ScriptedEvent::Kind::KeyUp;
        } else {
            error = "line " + std::to_string(number) + ": unknown action \"" + verb + "\"";
            return false;
        }
        out.push_back(e);
    }
    return true;
}

void ScriptedInput::Sample(InputState& state, int frame, float) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const ScriptedEvent& e = events_[next_++];
        switch (e.kind) {
            case ScriptedEvent::Kind::Down:
            case ScriptedEvent::Kind::Move:
                state.SetPointer(true, e.position);
                break;
            case ScriptedEvent::Kind::Up:
                state.SetPointer(false, state.pointerPosition);
                break;
            case ScriptedEvent::Kind::KeyDown:
                state.SetKey(e.key, true);
                break;
            case ScriptedEvent::Kind::KeyUp:
                state.SetKey(e.key, false);
                break;
        }
    }
}

}  // namespace pulpline
