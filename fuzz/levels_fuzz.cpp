// Fuzzes the level file reader. Whatever the bytes, ParseLevel either lists problems or takes the level,
// and says which by its result alone:
// - refused: at least one and at most 101 lines (100 problems and the line counting the rest), each one
//   printable line (no control characters, well-formed UTF-8: the document's own text is shown
//   escaped) of the documented "FILE: FIELD: expected ..., found ..." form;
// - taken: no line, every value within its documented range, every layout rule holds when checked
//   pair by pair (the reader finds overlaps through a grid), and the level written back out as JSON
//   (routes and tutorial included) is taken again as the very same level.
// The same bytes as the only file of a level set (one input in 4) go through the loader's own file
// reading, under a file name of the kind that once reached the terminal raw (fuzz/fuzz_files.h):
// the set is taken exactly when the file is and its id is 0, holds that same level, and a refused set
// leaves the list empty and lists the file's own problems first, every line printable and starting
// with the file's name or the folder's, escaped.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/escaped.h"
#include "fuzz/data_file_oracle.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_files.h"
#include "game/core/level_file.h"
#include "tests/support/printable.h"

namespace {

using pulpline::fuzz::ProblemLine;
namespace fs = std::filesystem;
using nlohmann::json;
using pulpline::LevelData;
using pulpline::Vector3;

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
json ToJson(const LevelData& l) {
    json fireworks = json::array(), fruits = json::array(), obstacles = json::array();
    for (const auto& f : l.fireworks)
        fireworks.push_back({{"position", Vec(f.position)}, {"rotation", Vec(f.rotation)}});
    for (const auto& f : l.fruits)
        fruits.push_back({{"type", std::string(pulpline::ToString(f.type))},
                          {"position", Vec(f.position)},
                          {"rotation", Vec(f.rotation)},
                          {"scale", f.scale}});
    for (const auto& o : l.obstacles) {
        json item = {{"type", std::string(pulpline::ToString(o.type))},
                     {"position", Vec(o.position)},
                     {"rotation", Vec(o.rotation)},
                     {"scale", o.scale}};
        if (!o.route.empty()) {
            json points = json::array();
            for (const Vector3& p : o.route) points.push_back(Vec(p));
            item["route"] = {{"points", points}, {"speed", o.routeSpeed}};
        }
        obstacles.push_back(item);
    }
    json doc = {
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
    if (l.tutorial) {
        json tutorial = json::object();
        if (!l.tutorial->path.empty()) {
            json path = json::array();
            for (const Vector3& p : l.tutorial->path) path.push_back(Vec(p));
            tutorial["path"] = path;
        }
        if (!l.tutorial->arrows.empty()) {
            json arrows = json::array();
            for (const auto& a : l.tutorial->arrows) {
                json arrow = {{"type", std::string(pulpline::ToString(a.type))},
                              {"position", Vec(a.position)},
                              {"rotation", Vec(a.rotation)},
                              {"scale", a.scale}};
                if (a.trigger)
                    arrow["trigger"] = {{"position", Vec(a.trigger->position)},
                                        {"size", Vec(a.trigger->size)}};
                arrows.push_back(arrow);
            }
            tutorial["arrows"] = arrows;
        }
        doc["tutorial"] = tutorial;
    }
    return doc;
}

// Throws on a name that is not UTF-8, which the reader must never take.
std::string Write(const LevelData& l) { return ToJson(l).dump(1); }

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool Same(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

bool Same(const std::optional<pulpline::TutorialData>& a, const std::optional<pulpline::TutorialData>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (!Same(a->path, b->path) || a->arrows.size() != b->arrows.size()) return false;
    for (size_t i = 0; i < a->arrows.size(); ++i) {
        const auto &x = a->arrows[i], &y = b->arrows[i];
        if (x.type != y.type || !Same(x.position, y.position) || !Same(x.rotation, y.rotation) ||
            x.scale != y.scale || x.trigger.has_value() != y.trigger.has_value())
            return false;
        if (x.trigger &&
            (!Same(x.trigger->position, y.trigger->position) || !Same(x.trigger->size, y.trigger->size)))
            return false;
    }
    return true;
}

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
               a.obstacles[i].scale == b.obstacles[i].scale &&
               Same(a.obstacles[i].route, b.obstacles[i].route) &&
               a.obstacles[i].routeSpeed == b.obstacles[i].routeSpeed;
    return same && Same(a.tutorial, b.tutorial);
}

// A value just past one end of a documented range, for the field at `path` of a level.
struct Probe {
    std::string path;  // the field the problem line names
    json value;
};

float Outside(pulpline::NumberRange range, bool high) {
    return high ? range.max * 2.0f + 1.0f : range.min - (std::fabs(range.min) * 0.5f + 0.01f);
}

// One documented limit of a taken level, picked by `pick`, broken by a value past its end: the reader
// must refuse the level and name that field. A reader that takes a value outside a range
// fails here on the first taken level, not only when the fuzzer happens to write such a value.
void CheckOneLimit(const LevelData& level, std::uint32_t pick, const std::string& label) {
    json doc = ToJson(level);
    const bool high = (pick >> 4) & 1;
    const std::string tooLong(static_cast<size_t>(pulpline::kMaxNameChars) + 1, 'n');
    std::vector<std::pair<json::json_pointer, Probe>> probes = {
        {json::json_pointer("/maxRopeLength"),
         {"maxRopeLength", Outside(pulpline::kMaxRopeLengthRange, high)}},
        {json::json_pointer("/endDelay"), {"endDelay", Outside(pulpline::kEndDelayRange, high)}},
        {json::json_pointer("/light"), {"light", Outside(pulpline::kLightRange, high)}},
        {json::json_pointer("/camera/fov"), {"camera.fov", Outside(pulpline::kCameraFovRange, high)}},
        {json::json_pointer("/name"), {"name", tooLong}},
        {json::json_pointer("/id"), {"id", -1}},
        {json::json_pointer("/giftId"), {"giftId", -2}},
        {json::json_pointer("/spool/0"),
         {"spool[0]", high ? 2.0f * pulpline::kMaxCoordinate : -2.0f * pulpline::kMaxCoordinate}},
    };
    if (!level.fruits.empty())
        probes.push_back({json::json_pointer("/fruits/0/scale"),
                          {"fruits[0].scale", Outside(pulpline::kScaleRange, high)}});
    if (!level.obstacles.empty())
        probes.push_back({json::json_pointer("/obstacles/0/scale"),
                          {"obstacles[0].scale", Outside(pulpline::kScaleRange, high)}});
    // The first moving obstacle: its speed, and one point more than a route may hold.
    for (size_t i = 0; i < level.obstacles.size(); ++i) {
        if (level.obstacles[i].route.empty()) continue;
        const std::string at = "/obstacles/" + std::to_string(i) + "/route",
                          path = "obstacles[" + std::to_string(i) + "].route";
        probes.push_back({json::json_pointer(at + "/speed"),
                          {path + ".speed", Outside(pulpline::kRouteSpeedRange, high)}});
        json points = json::array();
        for (size_t k = 0; k <= pulpline::kMaxRoutePoints; ++k)
            points.push_back(Vec(level.obstacles[i].route[0]));
        probes.push_back({json::json_pointer(at + "/points"), {path + ".points", points}});
        break;
    }
    if (level.tutorial && !level.tutorial->arrows.empty()) {
        probes.push_back({json::json_pointer("/tutorial/arrows/0/scale"),
                          {"tutorial.arrows[0].scale", Outside(pulpline::kScaleRange, high)}});
        if (level.tutorial->arrows[0].trigger)
            probes.push_back(
                {json::json_pointer("/tutorial/arrows/0/trigger/size/1"),
                 {"tutorial.arrows[0].trigger.size[1]", Outside(pulpline::kTriggerSizeRange, high)}});
    }
    if (level.tutorial && !level.tutorial->path.empty()) {
        const float y = level.bounds[2] + (high ? 1.0f : -1.0f) * (pulpline::kPathHeightTolerance + 0.01f);
        probes.push_back({json::json_pointer("/tutorial/path/0/1"), {"tutorial.path[0]", y}});
    }
    const auto& [pointer, probe] = probes[pick % probes.size()];
    doc[pointer] = probe.value;
    LevelData broken;
    std::vector<std::string> lines;
    const bool taken = pulpline::ParseLevel(doc.dump(1), label, broken, lines);
    if (taken) std::fprintf(stderr, "taken with %s: %s\n", probe.path.c_str(), probe.value.dump().c_str());
    CHECK(!taken);
    const std::string named = label + ": " + probe.path + ": expected ";
    bool found = false;
    for (const std::string& line : lines) found = found || line.rfind(named, 0) == 0;
    if (!found) std::fprintf(stderr, "no line names %s\n", probe.path.c_str());
    CHECK(found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fs::path& dir = pulpline::fuzz::ScratchFolder("levels");
    const fs::path file = dir / pulpline::fuzz::FuzzFileName(text, ".json");
    // The loader labels a file's problems with its path, escaped.
    const std::string label = pulpline::Escaped(file.string());

    std::vector<std::string> lines{"an earlier line"};
    LevelData level;
    const bool taken = pulpline::ParseLevel(text, label, level, lines);
    CHECK(lines.front() == "an earlier line");
    if (!taken) {
        CheckRefusal(lines, 1, label);
    } else {
        CHECK(lines.size() == 1);
        CHECK(level.file == label);
        pulpline::fuzz::CheckLevelRanges(level);
        pulpline::fuzz::CheckLayout(level);
        // Written out and read again: the same level, taken again.
        std::vector<std::string> again;
        LevelData reread;
        const std::string written = Write(level);
        const bool retaken = pulpline::ParseLevel(written, label, reread, again);
        for (const std::string& line : again) std::fprintf(stderr, "written back: %s\n", line.c_str());
        CHECK(retaken && again.empty());
        CHECK(Same(level, reread));
        CheckOneLimit(level, pulpline::fuzz::Fnv1a(text + "limit"), label);
    }

    // Writing, listing and reading a file costs several parses: one input in 4, picked by its bytes.
    if (pulpline::fuzz::Fnv1a(text) % 4 != 0 && size <= pulpline::kMaxDataFileBytes) return 0;
    // The same bytes as a set of one file, through the loader's own reading of files.
    pulpline::fuzz::WriteOnly(file, text);
    std::vector<LevelData> set(2);
    std::vector<std::string> setLines;
    const bool setTaken = pulpline::LoadLevelSet(dir, set, setLines);
    for (const std::string& line : setLines)
        if (!pulpline::test::Printable(line)) std::fprintf(stderr, "unprintable line: %s\n", line.c_str());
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
                       ofSet = ProblemLine(setLines[i], pulpline::Escaped(dir.string()));
            CHECK(ofFile || ofSet);
        }
    }
    return 0;
}
