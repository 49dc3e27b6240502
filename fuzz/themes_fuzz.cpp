// Fuzzes the themes file reader. Whatever the bytes, ParseThemes either lists problems or takes the
// themes, and says which by its result alone:
// - refused: the list of themes left empty (a half-read file is never used) and at least one line, at
//   most 101 (100 problems and the line counting the rest), each one printable line (as for levels) of
//   the documented "FILE: FIELD: expected ..., found ..." form;
// - taken: no line; every value within its documented range (fuzz/data_file_oracle.h), ids unique, a
//   theme 0 that FindTheme falls back to; and the themes written back out as JSON (tension colour and
//   decorations included) are taken again as the very same themes.
// LoadThemes on the same bytes in a file (one input in 4), under a file name of the kind that once
// reached the terminal raw, gives exactly what ParseThemes gives under that name escaped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/escaped.h"
#include "fuzz/data_file_oracle.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_files.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"
#include "tests/support/printable.h"

namespace {

using pulpline::fuzz::ProblemLine;
namespace fs = std::filesystem;
using nlohmann::json;
using pulpline::Color;
using pulpline::ThemeData;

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

json ToJson(const std::vector<ThemeData>& themes) {
    json list = json::array();
    for (const ThemeData& t : themes) {
        json item = {{"id", t.id},
                     {"name", t.name},
                     {"floor", json::array({Hex(t.floor[0]), Hex(t.floor[1])})},
                     {"rope", Hex(t.rope)}};
        if (t.tension) item["tension"] = Hex(*t.tension);
        if (t.background) item["background"] = Hex(*t.background);
        if (t.light) item["light"] = Hex(*t.light);
        json decorations = json::object();
        if (t.decorations.strip)
            decorations["strip"] =
                json::array({Hex((*t.decorations.strip)[0]), Hex((*t.decorations.strip)[1])});
        if (t.decorations.tree) decorations["tree"] = true;
        if (t.decorations.mat) decorations["mat"] = Hex(*t.decorations.mat);
        if (!decorations.empty()) item["decorations"] = decorations;
        list.push_back(item);
    }
    return json{{"format", pulpline::kThemeFormatVersion}, {"themes", list}};
}

std::string Write(const std::vector<ThemeData>& themes) { return ToJson(themes).dump(1); }

// One documented limit of taken themes, picked by `pick`, broken just past its end: the reader must
// refuse the file and name that field.
void CheckOneLimit(const std::vector<ThemeData>& themes, std::uint32_t pick, const std::string& label) {
    json doc = ToJson(themes);
    const size_t i = pick % themes.size();
    const std::string at = "themes[" + std::to_string(i) + "]";
    std::string field;
    switch ((pick >> 8) % 3) {
        case 0:
            doc["themes"][i]["name"] = std::string(static_cast<size_t>(pulpline::kMaxNameChars) + 1, 'n');
            field = at + ".name";
            break;
        case 1:
            doc["themes"][i]["id"] = -1;
            field = at + ".id";
            break;
        default:
            doc["themes"][i]["rope"] = "#12345";
            field = at + ".rope";
            break;
    }
    std::vector<ThemeData> broken;
    std::vector<std::string> lines;
    const bool taken = pulpline::ParseThemes(doc.dump(1), label, broken, lines);
    if (taken) std::fprintf(stderr, "taken with %s broken\n", field.c_str());
    CHECK(!taken && broken.empty());
    bool found = false;
    for (const std::string& line : lines)
        found = found || line.rfind(label + ": " + field + ": expected ", 0) == 0;
    CHECK(found);
}

bool Same(const std::vector<ThemeData>& a, const std::vector<ThemeData>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].floor != b[i].floor ||
            a[i].rope != b[i].rope || a[i].tension != b[i].tension || a[i].background != b[i].background ||
            a[i].light != b[i].light || a[i].decorations.strip != b[i].decorations.strip ||
            a[i].decorations.tree != b[i].decorations.tree || a[i].decorations.mat != b[i].decorations.mat)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fs::path file =
        pulpline::fuzz::ScratchFolder("themes") / pulpline::fuzz::FuzzFileName(text, ".json");
    // The loader labels the file's problems with its path, escaped.
    const std::string label = pulpline::Escaped(file.string());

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
        pulpline::fuzz::CheckThemeRanges(themes);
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
        CheckOneLimit(themes, pulpline::fuzz::Fnv1a(text + "limit"), label);
    }

    // Writing and reading a file costs several parses: one input in 4, picked by its bytes.
    if (pulpline::fuzz::Fnv1a(text) % 4 != 0 && size <= pulpline::kMaxDataFileBytes) return 0;
    // The same bytes in a file, through the loader's own reading of files.
    pulpline::fuzz::WriteOnly(file, text);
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
