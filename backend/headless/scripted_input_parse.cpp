// ScriptedInput::Parse, apart from the rest of the class so that a fuzzing build can link the parser
// alone, without the input state and the runtime behind it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "backend/headless/scripted_input.h"
#include "engine/log/escaped.h"

namespace pulpline {

namespace {

// Every key a script may name, by its name in the script.
constexpr std::pair<const char*, KeyCode> kKeyNames[] = {{"Space", KeyCode::Space},
                                                         {"Escape", KeyCode::Escape},
                                                         {"Return", KeyCode::Return},
                                                         {"Backspace", KeyCode::Backspace},
                                                         {"Tab", KeyCode::Tab},
                                                         {"Left", KeyCode::LeftArrow},
                                                         {"Right", KeyCode::RightArrow},
                                                         {"Up", KeyCode::UpArrow},
                                                         {"Down", KeyCode::DownArrow},
                                                         {"W", KeyCode::W},
                                                         {"A", KeyCode::A},
                                                         {"S", KeyCode::S},
                                                         {"D", KeyCode::D},
                                                         {"Q", KeyCode::Q},
                                                         {"E", KeyCode::E},
                                                         {"R", KeyCode::R},
                                                         {"F", KeyCode::F},
                                                         {"Z", KeyCode::Z},
                                                         {"X", KeyCode::X},
                                                         {"C", KeyCode::C},
                                                         {"LeftShift", KeyCode::LeftShift},
                                                         {"LeftControl", KeyCode::LeftControl}};

// The match is exact and case-sensitive. KeyCode::None stands for "not found", so it must never
// get an entry in the table.
KeyCode KeyByName(std::string_view n) {
    for (auto& [name, key] : kKeyNames)
        if (n == name) return key;
    return KeyCode::None;
}

// Counting the carriage return as a blank lets scripts with CRLF line ends through: "12 down 5
// 7\r" gives four clean words. The words are views into the line, so the script text must outlive
// them.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    for (;;) {
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string_view::npos) return words;
        // After the last word the search finds nothing and returns npos, the largest size_t; the
        // minimum turns that into the end of the line.
        const size_t end = std::min(line.find_first_of(" \t\r", i), line.size());
        words.push_back(line.substr(i, end - i));
        i = end;
    }
}

// The whole word, or nothing: "5x", "+5", "0x10" are refused.
bool WholeInt(std::string_view w, int& out) {
    // A number too large for an int is reported through `ec`. For "5x" the 5 is already stored in
    // `out` when the word is refused, so callers must go by the return value.
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size();
}

// A plain decimal number such as -12.5 or 3e2 within float range (tiny ones round to zero); no hex,
// inf or nan.
bool WholeFinite(std::string_view w, float& out) {
    // The character filter runs first because strtof itself would accept "inf", "nan" and hex
    // floats.
    if (w.empty() || w.size() > 64 || w.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return false;
    // The view points into the middle of the script and has no terminator, so strtof gets a copy.
    const std::string word(w);
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    // "1e99" becomes infinity and is refused here, as is a word that strtof reads only in part,
    // such as "1-2".
    return end == word.c_str() + word.size() && std::isfinite(out);
}

}  // namespace

// The reverse of KeyByName over the same table, so a name given here is one that Parse accepts.
// The returned text is a literal and needs no freeing.
const char* ScriptedInput::KeyName(KeyCode key) {
    for (auto& [name, k] : kKeyNames)
        if (k == key) return name;
    return nullptr;
}

// Events are collected in file order and not sorted by frame here. The first bad line ends the
// parse.
bool ScriptedInput::Parse(const std::string& text, std::vector<ScriptedEvent>& out, std::string& error) {
    std::vector<ScriptedEvent> events;
    std::string_view rest = text;
    int number = 0;
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        ++number;
        const std::vector<std::string_view> words = Words(line);
        // A # only starts a comment as the first character of a line's first word. In "12 up # let
        // go" it counts as an extra word and the line is refused.
        if (words.empty() || words[0][0] == '#') continue;

        const std::string where = "line " + std::to_string(number) + ": ";
        ScriptedEvent e;
        // The word count is tested first, so words[1] exists below. WholeInt accepts negative
        // numbers, hence the separate check that the frame is at least 1.
        if (words.size() < 2 || !WholeInt(words[0], e.frame) || e.frame < 1) {
            error = where + "expected \"<frame> <down|move|up|key> ...\" with a frame from 1";
            return false;
        }
        const std::string_view verb = words[1];
        // The number of words the action takes, with the frame and the verb counted in; the check
        // for leftovers below uses it.
        size_t expected = 2;
        if (verb == "down" || verb == "move") {
            e.kind = verb == "down" ? ScriptedEvent::Kind::Down : ScriptedEvent::Kind::Move;
            expected = 4;
            if (words.size() < 4 || !WholeFinite(words[2], e.position.x) ||
                !WholeFinite(words[3], e.position.y)) {
                error = where + std::string(verb) + " needs x and y pixels";
                return false;
            }
        } else if (verb == "up") {
            e.kind = ScriptedEvent::Kind::Up;
        } else if (verb == "key") {
            expected = 4;
            // A line with too few words yields None as well, and the test below then stops before
            // it reads words[3].
            e.key = words.size() >= 4 ? KeyByName(words[2]) : KeyCode::None;
            if (e.key == KeyCode::None || (words[3] != "down" && words[3] != "up")) {
                error = where + "key needs a known key name and down or up";
                return false;
            }
            e.kind = words[3] == "down" ? ScriptedEvent::Kind::KeyDown : ScriptedEvent::Kind::KeyUp;
        } else {
            error = where + "unknown action \"" + EscapedExcerpt(verb) + "\"";
            return false;
        }
        // Too few words were refused in the branches above, so only extras remain. "5 up 10 20"
        // expects 2 words, and the message names "10".
        if (words.size() > expected) {
            error = where + "unexpected \"" + EscapedExcerpt(words[expected]) + "\" after the action";
            return false;
        }
        events.push_back(e);
    }
    // Only a whole script is taken: a refused one leaves `out` as it was.
    out.insert(out.end(), events.begin(), events.end());
    return true;
}

}  // namespace pulpline
