// Fuzzes the themes file reader. Whatever the bytes, ParseThemes either lists problems or takes the
// themes, and says which by its result alone:
// - refused: the list of themes left empty (a half-read file is never used) and at least one line, at
//   most 101 (100 problems and the line counting the rest), each one printable line (as for levels) of
//   the documented "FILE: FIELD: expected ..., found ..." form;
// - taken: no line; at least one theme, ids unique, a theme 0 that FindTheme falls back to; and the
//   themes written back out as JSON are taken again as the very same themes.
// LoadThemes on the same bytes in a file (one input in 16) gives exactly what ParseThemes gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"
#include "tests/support/printable.h"

namespace {

using pulpline::test::Printable;
namespace fs = std::filesystem;
using nlohmann::json;
using pulpline::Color;
using pulpline::ThemeData;

// One printable line "LABEL: FIELD: expected WHAT, found WHAT", FIELD and the expectation not empty.
bool ProblemLine(const std::string& line, const std::string& label) {
    if (!Printable(line)) return false;
    if (line.compare(0, label.size() + 2, label + ": ") != 0) return false;
    const size_t field = label.size() + 2;
    const size_t expected = line.find(": expected ", field);
    if (expected == std::string::npos || expected == field) return false;
    const size_t found = line.find(", found ", expected + 11);
    return found != std::string::npos && found > expected + 11;
}

// "#rrggbb" of a colour read from one: every channel is a whole multiple of 1/255.
std::string Hex(const Color& c) {
    const float channels[3] = {c.r, c.g, c.b};
    std::string out = "#";
    for (float v : channels) {
        const long n = std::lround(v * 255.0f);
        CHECK(n >= 0 && n <= 255 && c.a == 1.0f);
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02lx", n);
        out += buf;
    }
    return out;
}

std::string Write(const std::vector<ThemeData>& themes) {
    json list = json::array();
    for (const ThemeData& t : themes) {
        json item = {{"id", t.id},
                     {"name", t.name},
                     {"floor", json::array({Hex(t.floor[0]), Hex(t.floor[1])})},
                     {"rope", Hex(t.rope)}};
        if (t.background) item["background"] = Hex(*t.background);
        if (t.light) item["light"] = Hex(*t.light);
        list.push_back(item);
    }
    return json{{"format", pulpline::kThemeFormatVersion}, {"themes", list}}.dump(1);
}

bool Same(const std::vector<ThemeData>& a, const std::vector<ThemeData>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].floor != b[i].floor ||
            a[i].rope != b[i].rope || a[i].background != b[i].background || a[i].light != b[i].light)
            return false;
    return true;
}

// The loader reads every file into a fresh 1 MiB buffer, which costs ten times the parse here; so one
// input in 16, picked by its bytes (a finding still reproduces alone), also goes through a file.
bool ThroughFile(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h % 16 == 0 || text.size() > pulpline::kMaxDataFileBytes;
}

const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("pulpline_fuzz_themes_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        std::atexit([] { fs::remove_all(Folder()); });
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder() / "themes.json";
    const std::string label = file.string();

    std::vector<ThemeData> themes(3);  // whatever the caller held before
    std::vector<std::string> lines{"an earlier line"};
    const bool taken = pulpline::ParseThemes(text, label, themes, lines);
    CHECK(lines.front() == "an earlier line");
    if (!taken) {
        CHECK(themes.empty());
        CHECK(lines.size() > 1 && lines.size() - 1 <= static_cast<size_t>(pulpline::kMaxProblemsPerFile) + 1);
        for (size_t i = 1; i < lines.size(); ++i) {
            if (!ProblemLine(lines[i], label)) std::fprintf(stderr, "bad line: %s\n", lines[i].c_str());
            CHECK(ProblemLine(lines[i], label));
        }
    } else {
        CHECK(lines.size() == 1);
        CHECK(!themes.empty());
        std::set<int> ids;
        for (const ThemeData& t : themes) {
            CHECK(t.id >= 0);
            CHECK(ids.insert(t.id).second);
            CHECK(pulpline::FindTheme(themes, t.id) == &t);
        }
        const ThemeData* fallback = pulpline::FindTheme(themes, -1);
        CHECK(fallback && fallback->id == 0);
        // Written out and read again: the same themes, taken again.
        std::vector<ThemeData> reread;
        std::vector<std::string> again;
        const bool retaken = pulpline::ParseThemes(Write(themes), label, reread, again);
        for (const std::string& line : again) std::fprintf(stderr, "written back: %s\n", line.c_str());
        CHECK(retaken && again.empty());
        CHECK(Same(themes, reread));
    }

    if (!ThroughFile(text)) return 0;
    // The same bytes in a file, through the loader's own reading of files.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(size));
    std::vector<ThemeData> loaded(2);
    std::vector<std::string> loadLines;
    const bool loadTaken = pulpline::LoadThemes(file, loaded, loadLines);
    if (size > pulpline::kMaxDataFileBytes) {  // refused unread
        CHECK(!loadTaken && loaded.empty() && loadLines.size() == 1 && ProblemLine(loadLines[0], label));
        return 0;
    }
    CHECK(loadTaken == taken);
    CHECK(Same(loaded, themes));
    CHECK(loadLines.size() == lines.size() - 1);
    for (size_t i = 0; i < loadLines.size(); ++i) CHECK(loadLines[i] == lines[i + 1]);
    return 0;
}
