// Fuzzes the level file reader. Whatever the bytes, ParseLevel either lists problems or takes the level,
// and says which by its result alone:
// - refused: at least one and at most 101 lines (100 problems and the line counting the rest), each one
//   printable line (no control characters, well-formed UTF-8: the document's own text is shown
//   escaped) of the documented "FILE: FIELD: expected ..., found ..." form;
// - taken: no line, every layout rule holds when checked pair by pair (the reader finds overlaps
//   through a grid), and the level written back out as JSON is taken again as the very same level.
// The same bytes as the only file of a level set (one input in 16) go through the loader's own file
// reading: the set is taken exactly when the file is and its id is 0, holds that same level, and a
// refused set leaves the list empty and lists the file's own problems first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "game/core/level_file.h"
#include "tests/support/printable.h"

namespace {

using pulpline::test::Printable;
namespace fs = std::filesystem;
using nlohmann::json;
using pulpline::LevelData;
using pulpline::Vector3;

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

void CheckRefusal(const std::vector<std::string>& lines, size_t from, const std::string& label) {
    CHECK(lines.size() > from);
    CHECK(lines.size() - from <= static_cast<size_t>(pulpline::kMaxProblemsPerFile) + 1);
    for (size_t i = from; i < lines.size(); ++i) {
        if (!ProblemLine(lines[i], label)) std::fprintf(stderr, "bad line: %s\n", lines[i].c_str());
        CHECK(ProblemLine(lines[i], label));
    }
}

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

// The level as a level file; numbers are written as the doubles of their floats, which read back to
// the same floats.
std::string Write(const LevelData& l) {
    json fireworks = json::array(), fruits = json::array(), obstacles = json::array();
    for (const auto& f : l.fireworks)
        fireworks.push_back({{"position", Vec(f.position)}, {"rotation", Vec(f.rotation)}});
    for (const auto& f : l.fruits)
        fruits.push_back({{"type", std::string(pulpline::ToString(f.type))},
                          {"position", Vec(f.position)},
                          {"rotation", Vec(f.rotation)},
                          {"scale", f.scale}});
    for (const auto& o : l.obstacles)
        obstacles.push_back({{"type", std::string(pulpline::ToString(o.type))},
                             {"position", Vec(o.position)},
                             {"rotation", Vec(o.rotation)},
                             {"scale", o.scale}});
    const json doc = {
        {"format", pulpline::kLevelFormatVersion},
        {"id", l.id},
        {"name", l.name},
        {"gift", l.gift},
        {"giftId", l.giftId},
        {"endDelay", l.endDelay},
        {"theme", l.theme},
        {"maxRopeLength", l.maxRopeLength},
        {"light", l.light},
        {"camera",
         {{"position", Vec(l.cameraPosition)}, {"rotation", Vec(l.cameraRotation)}, {"fov", l.cameraFov}}},
        {"player",
         {{"position", Vec(l.playerPosition)},
          {"rotation", Vec(l.playerRotation)},
          {"bounds",
           json::array({l.bounds[0], l.bounds[1], l.bounds[2], l.bounds[3], l.bounds[4], l.bounds[5]})}}},
        {"spool", Vec(l.spool)},
        {"fireworks", fireworks},
        {"fruits", fruits},
        {"obstacles", obstacles}};
    return doc.dump(1);  // throws on a name that is not UTF-8, which the reader must never take
}

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool Same(const LevelData& a, const LevelData& b) {
    bool same = a.id == b.id && a.name == b.name && a.gift == b.gift && a.giftId == b.giftId &&
                a.endDelay == b.endDelay && a.theme == b.theme && a.maxRopeLength == b.maxRopeLength &&
                a.light == b.light && Same(a.cameraPosition, b.cameraPosition) &&
                Same(a.cameraRotation, b.cameraRotation) && a.cameraFov == b.cameraFov &&
                Same(a.playerPosition, b.playerPosition) && Same(a.playerRotation, b.playerRotation) &&
                a.bounds == b.bounds && Same(a.spool, b.spool) && a.fireworks.size() == b.fireworks.size() &&
                a.fruits.size() == b.fruits.size() && a.obstacles.size() == b.obstacles.size();
    for (size_t i = 0; same && i < a.fireworks.size(); ++i)
        same = Same(a.fireworks[i].position, b.fireworks[i].position) &&
               Same(a.fireworks[i].rotation, b.fireworks[i].rotation);
    for (size_t i = 0; same && i < a.fruits.size(); ++i)
        same = a.fruits[i].type == b.fruits[i].type && Same(a.fruits[i].position, b.fruits[i].position) &&
               Same(a.fruits[i].rotation, b.fruits[i].rotation) && a.fruits[i].scale == b.fruits[i].scale;
    for (size_t i = 0; same && i < a.obstacles.size(); ++i)
        same = a.obstacles[i].type == b.obstacles[i].type &&
               Same(a.obstacles[i].position, b.obstacles[i].position) &&
               Same(a.obstacles[i].rotation, b.obstacles[i].rotation) &&
               a.obstacles[i].scale == b.obstacles[i].scale;
    return same;
}

// The layout rules of a taken level, every pair tested.
void CheckLayout(const LevelData& l) {
    const auto& b = l.bounds;
    CHECK(b[0] < b[1] && b[4] < b[5]);
    const pulpline::FloorCircle player{l.playerPosition.x, l.playerPosition.z,
                                       pulpline::kPlayerFootprintRadius};
    CHECK(player.x >= b[0] && player.x <= b[1] && player.z >= b[4] && player.z <= b[5]);
    std::vector<pulpline::FloorCircle> fruits, all;
    int gifts = 0;
    for (const auto& f : l.fruits) {
        fruits.push_back(pulpline::PlacedFootprint(f));
        gifts += f.type == pulpline::FruitType::Gift;
    }
    CHECK(gifts == (l.gift ? 1 : 0));
    all = fruits;
    for (const auto& o : l.obstacles) {
        all.push_back(pulpline::PlacedFootprint(o));
        // An obstacle only stands inside the bounds: a flamethrower at the edge may reach past them.
        CHECK(o.position.x >= b[0] && o.position.x <= b[1] && o.position.z >= b[4] && o.position.z <= b[5]);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const pulpline::FloorCircle& c = all[i];
        if (i < fruits.size())
            CHECK(c.x - c.radius >= b[0] && c.x + c.radius <= b[1] && c.z - c.radius >= b[4] &&
                  c.z + c.radius <= b[5]);
        CHECK(pulpline::Clearance(player, c) >= 0.0f);
        // Every pair with a fruit in it; obstacles may overlap each other.
        for (size_t j = 0; j < std::min(i, fruits.size()); ++j) CHECK(pulpline::Clearance(all[j], c) >= 0.0f);
    }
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
        fs::path d = base / ("pulpline_fuzz_levels_" + std::to_string(::getpid()));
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
    const fs::path file = Folder() / "000.json";
    const std::string label = file.string();

    std::vector<std::string> lines{"an earlier line"};
    LevelData level;
    const bool taken = pulpline::ParseLevel(text, label, level, lines);
    CHECK(lines.front() == "an earlier line");
    if (!taken) {
        CheckRefusal(lines, 1, label);
    } else {
        CHECK(lines.size() == 1);
        CHECK(level.file == label);
        CheckLayout(level);
        // Written out and read again: the same level, taken again.
        std::vector<std::string> again;
        LevelData reread;
        const std::string written = Write(level);
        const bool retaken = pulpline::ParseLevel(written, label, reread, again);
        for (const std::string& line : again) std::fprintf(stderr, "written back: %s\n", line.c_str());
        CHECK(retaken && again.empty());
        CHECK(Same(level, reread));
    }

    if (!ThroughFile(text)) return 0;
    // The same bytes as a set of one file, through the loader's own reading of files.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(size));
    std::vector<LevelData> set(2);
    std::vector<std::string> setLines;
    const bool setTaken = pulpline::LoadLevelSet(Folder(), set, setLines);
    if (size > pulpline::kMaxDataFileBytes) {  // refused unread
        CHECK(!setTaken && set.empty() && setLines.size() == 1 && ProblemLine(setLines[0], label));
        return 0;
    }
    CHECK(setTaken == (taken && level.id == 0));
    if (setTaken) {
        CHECK(setLines.empty());
        CHECK(set.size() == 1 && Same(set[0], level));
    } else {
        CHECK(set.empty());
        CHECK(!setLines.empty());
        // The file's own problems first, exactly as ParseLevel lists them, then the set's.
        for (size_t i = 1; i < lines.size(); ++i)
            CHECK(i - 1 < setLines.size() && setLines[i - 1] == lines[i]);
        for (size_t i = lines.size() - 1; i < setLines.size(); ++i) {
            const bool ofFile = ProblemLine(setLines[i], label),
                       ofSet = ProblemLine(setLines[i], Folder().string());
            CHECK(ofFile || ofSet);
        }
    }
    return 0;
}
