// Fuzzes the headless input script parser: a refused script leaves the events as they were and names
// a line of the script; an accepted one yields only well-formed events, one per action line, and
// writing them back out parses to the very same events. The same bytes in a file (one input in 4),
// under a file name of the kind that once reached the terminal raw, read through the reader --input
// uses give the same events, or the same refusal as one printable line naming the file escaped.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/input_files.h"
#include "backend/headless/scripted_input.h"
#include "engine/log/escaped.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_files.h"
#include "tests/support/printable.h"

namespace {

using pulpline::KeyCode;
using pulpline::ScriptedEvent;
using Kind = ScriptedEvent::Kind;

std::string Write(const std::vector<ScriptedEvent>& events) {
    std::string text;
    char line[128];
    for (const ScriptedEvent& e : events) {
        switch (e.kind) {
            case Kind::Down:
            case Kind::Move:
                std::snprintf(line, sizeof line, "%d %s %.9g %.9g\n", e.frame,
                              e.kind == Kind::Down ? "down" : "move", e.position.x, e.position.y);
                break;
            case Kind::Up:
                std::snprintf(line, sizeof line, "%d up\n", e.frame);
                break;
            case Kind::KeyDown:
            case Kind::KeyUp:
                std::snprintf(line, sizeof line, "%d key %s %s\n", e.frame,
                              pulpline::ScriptedInput::KeyName(e.key),
                              e.kind == Kind::KeyDown ? "down" : "up");
                break;
        }
        text += line;
    }
    return text;
}

// Compares exactly, with no tolerance. A NaN position would never match even itself, so finiteness
// is checked before the round trip.
bool Same(const ScriptedEvent& a, const ScriptedEvent& b) {
    return a.frame == b.frame && a.kind == b.kind && a.key == b.key && a.position.x == b.position.x &&
           a.position.y == b.position.y;
}

// Counts one more than the newlines: empty text has 1 line and "a\n" has 2, so an error on the
// last, empty line is still in range.
int Lines(const std::string& text) {
    int n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

// The script written to a file and read as --input reads it: what the parser gives, or its refusal.
void CheckFileReading(const std::string& text) {
    if (pulpline::fuzz::Fnv1a(text) % 4 != 0) return;
    std::vector<ScriptedEvent> parsed;
    std::string parseError;
    const bool ok = pulpline::ScriptedInput::Parse(text, parsed, parseError);
    const std::filesystem::path file =
        pulpline::fuzz::ScratchFolder("input_script") / pulpline::fuzz::FuzzFileName(text, ".txt");
    pulpline::fuzz::WriteOnly(file, text);
    std::vector<ScriptedEvent> read;
    std::string error;
    const bool readOk = pulpline::ReadInputScriptFile(file.string(), read, error);
    CHECK(readOk == ok);
    if (!readOk) {
        if (!pulpline::test::Printable(error)) std::fprintf(stderr, "unprintable error: %s\n", error.c_str());
        CHECK(pulpline::test::Printable(error));
        CHECK(error == "input script " + pulpline::Escaped(file.string()) + ": " + parseError);
        return;
    }
    CHECK(read.size() == parsed.size());
    for (size_t i = 0; i < read.size(); ++i) CHECK(Same(read[i], parsed[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckFileReading(text);
    ScriptedEvent sentinel;
    sentinel.frame = 12345;
    std::vector<ScriptedEvent> events{sentinel};
    std::string error;
    if (!pulpline::ScriptedInput::Parse(text, events, error)) {
        CHECK(events.size() == 1 && Same(events[0], sentinel));
        int line = 0;
        CHECK(std::sscanf(error.c_str(), "line %d: ", &line) == 1);
        CHECK(line >= 1 && line <= Lines(text));
        return 0;
    }
    CHECK(error.empty());
    CHECK(Same(events[0], sentinel));
    events.erase(events.begin());
    for (const ScriptedEvent& e : events) {
        CHECK(e.frame >= 1);
        CHECK(std::isfinite(e.position.x) && std::isfinite(e.position.y));
        const bool isKey = e.kind == Kind::KeyDown || e.kind == Kind::KeyUp;
        CHECK(isKey == (e.key != KeyCode::None));
        CHECK(!isKey || pulpline::ScriptedInput::KeyName(e.key) != nullptr);
    }
    // One event per line that is neither blank nor a comment.
    int actionLines = 0;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const size_t first = text.find_first_not_of(" \t\r", start);
        if (first != std::string::npos && first < end && text[first] != '#') ++actionLines;
        start = end + 1;
    }
    CHECK(static_cast<int>(events.size()) == actionLines);

    std::vector<ScriptedEvent> again;
    CHECK(pulpline::ScriptedInput::Parse(Write(events), again, error));
    CHECK(again.size() == events.size());
    for (size_t i = 0; i < events.size(); ++i) CHECK(Same(again[i], events[i]));
    return 0;
}
