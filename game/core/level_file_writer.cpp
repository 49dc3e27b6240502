/*
 * Builds the text of a level file by joining strings, and saves it once the loader has accepted
 * it. Small helpers turn numbers, strings and vectors into finished JSON fragments, which Line and
 * Items assemble into one-line objects and indented arrays. WriteLevel collects one fragment per
 * top-level field and joins them at the end, so the order of its calls is the order in the file.
 * SaveLevelFile runs that text through ParseLevel before it writes anything.
 */
#include "game/core/level_file_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/io/atomic_write.h"
#include "engine/log/escaped.h"

namespace pulpline {

namespace {

// Defaults the loader gives absent fields; a field equal to its default is left out.
const LevelData kDefaults{};
// Only routeSpeed is compared with this; the pose defaults are spelled out in AddPose.
const ObstaclePlacementData kObstacleDefaults{};

// The result carries its own quotes and escapes, so callers add neither.
std::string Text(const std::string& s) {
    // Never throw out of a save: text that is not UTF-8 is replaced, not written half.
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// (1.5, 0, -4) becomes "[1.5, 0, -4]".
std::string Vec(Vector3 v) {
    return "[" + LevelNumber(v.x) + ", " + LevelNumber(v.y) + ", " + LevelNumber(v.z) + "]";
}

// An exact test: a tiny rotation still counts as one and is written, while -0 counts as zero, as
// in LevelNumber.
bool IsZero(Vector3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// `"key": value` joined by ", " inside braces, one object on one line.
class Line {
  public:
    // `value` must already be JSON text, and `key` is written unescaped. The first call also opens
    // the brace: adding "fov" with "60" to an empty line gives `{"fov": 60`, and Close supplies
    // the end.
    Line& Add(const char* key, const std::string& value) {
        text_ += (text_.empty() ? "{\"" : ", \"") + std::string(key) + "\": " + value;
        return *this;
    }
    std::string Close() const { return text_.empty() ? "{}" : text_ + "}"; }

  private:
    std::string text_;
};

// The rotation and scale of a placement, each only when not the default.
template <typename Placement>
void AddPose(Line& line, const Placement& p) {
    // Written even at the origin, unlike the two below.
    line.Add("position", Vec(p.position));
    if (!IsZero(p.rotation)) line.Add("rotation", Vec(p.rotation));
    if (p.scale != 1.0f) line.Add("scale", LevelNumber(p.scale));
}

// An array of one-line items, one item a line, at `indent` spaces.
std::string Items(const std::vector<std::string>& items, int indent) {
    if (items.empty()) return "[]";
    // Items sit two spaces deeper than the closing bracket. The opening bracket gets no padding
    // because it follows a key on the same line.
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    std::string s = "[\n";
    for (size_t i = 0; i < items.size(); ++i) s += pad + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return s + std::string(static_cast<size_t>(indent), ' ') + "]";
}

}  // namespace

std::string LevelNumber(float value) {
    if (value == 0.0f) return "0";  // -0 too: the same place on the floor
    // The loader reads a double and keeps the float nearest it; so does this check.
    char buf[64];
    // Tries the fewest decimals first and stops at the first text that reads back equal: 0.6f
    // gives "1", which fails, then "0.6", which is returned. Large floats are whole numbers and so
    // stop at no decimals; the longest, 39 digits and a sign, fits the buffer.
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
        if (static_cast<float>(std::strtod(buf, nullptr)) == value) return buf;
    }
    // Reached by values too small for nine decimals to pin down, such as 1e-12f. Nine significant
    // digits identify any finite float, here with an exponent.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    return buf;
}

std::string WriteLevel(const LevelData& level) {
    std::vector<std::string> fields;
    // `value` must be finished JSON. Commas wait until the final join, since which field comes
    // last depends on the optional ones.
    auto field = [&fields](const char* key, const std::string& value) {
        fields.push_back("\"" + std::string(key) + "\": " + value);
    };
    // The version comes from the constant, not from the record.
    field("format", std::to_string(kLevelFormatVersion));
    field("id", std::to_string(level.id));
    // A field left out takes whatever default the loader has when the file is read, so changing a
    // default in LevelData changes the meaning of files already saved without it.
    if (level.name != kDefaults.name) field("name", Text(level.name));
    if (level.gift != kDefaults.gift) field("gift", level.gift ? "true" : "false");
    if (level.giftId != kDefaults.giftId) field("giftId", std::to_string(level.giftId));
    if (level.endDelay != kDefaults.endDelay) field("endDelay", LevelNumber(level.endDelay));
    field("theme", std::to_string(level.theme));
    field("maxRopeLength", LevelNumber(level.maxRopeLength));
    if (level.light != kDefaults.light) field("light", LevelNumber(level.light));
    field("camera", Line()
                        .Add("position", Vec(level.cameraPosition))
                        .Add("rotation", Vec(level.cameraRotation))
                        .Add("fov", LevelNumber(level.cameraFov))
                        .Close());
    std::string bounds = "[";
    for (size_t i = 0; i < level.bounds.size(); ++i) bounds += (i ? ", " : "") + LevelNumber(level.bounds[i]);
    field("player", Line()
                        .Add("position", Vec(level.playerPosition))
                        .Add("rotation", Vec(level.playerRotation))
                        .Add("bounds", bounds + "]")
                        .Close());
    field("spool", Vec(level.spool));

    std::vector<std::string> items;
    if (!level.fireworks.empty()) {
        for (const PlacementData& f : level.fireworks)
            items.push_back(Line().Add("position", Vec(f.position)).Add("rotation", Vec(f.rotation)).Close());
        field("fireworks", Items(items, 2));
    }
    // The list is shared between sections and may still hold the fireworks.
    items.clear();
    for (const FruitPlacementData& f : level.fruits) {
        Line line;
        line.Add("type", Text(std::string(ToString(f.type))));
        AddPose(line, f);
        items.push_back(line.Close());
    }
    // Written even with no fruits, as "[]", whereas empty fireworks and obstacles leave out their
    // key.
    field("fruits", Items(items, 2));
    if (!level.obstacles.empty()) {
        items.clear();
        for (const ObstaclePlacementData& o : level.obstacles) {
            Line line;
            line.Add("type", Text(std::string(ToString(o.type))));
            AddPose(line, o);
            // The speed lives inside the route object, so it is written only for an obstacle that
            // has points.
            if (!o.route.empty()) {
                std::string points = "[";
                for (size_t i = 0; i < o.route.size(); ++i) points += (i ? ", " : "") + Vec(o.route[i]);
                Line route;
                route.Add("points", points + "]");
                if (o.routeSpeed != kObstacleDefaults.routeSpeed)
                    route.Add("speed", LevelNumber(o.routeSpeed));
                line.Add("route", route.Close());
            }
            items.push_back(line.Close());
        }
        field("obstacles", Items(items, 2));
    }
    // A tutorial with neither path nor arrows is written like no tutorial at all, which also means
    // `parts` below has at least one entry.
    if (level.tutorial && (!level.tutorial->path.empty() || !level.tutorial->arrows.empty())) {
        std::vector<std::string> parts;
        if (!level.tutorial->path.empty()) {
            items.clear();
            for (const Vector3& p : level.tutorial->path) items.push_back(Vec(p));
            // The key brings its own four spaces, matching the indent given to Items, which puts
            // the points at six.
            parts.push_back("    \"path\": " + Items(items, 4));
        }
        if (!level.tutorial->arrows.empty()) {
            items.clear();
            for (const TutorialArrowData& a : level.tutorial->arrows) {
                Line line;
                line.Add("type", Text(std::string(ToString(a.type))));
                AddPose(line, a);
                if (a.trigger)
                    line.Add("trigger", Line()
                                            .Add("position", Vec(a.trigger->position))
                                            .Add("size", Vec(a.trigger->size))
                                            .Close());
                items.push_back(line.Close());
            }
            parts.push_back("    \"arrows\": " + Items(items, 4));
        }
        std::string tutorial = "{\n";
        for (size_t i = 0; i < parts.size(); ++i)
            tutorial += parts[i] + (i + 1 < parts.size() ? ",\n" : "\n");
        field("tutorial", tutorial + "  }");
    }

    // The two spaces put before each field here match the indent of 2 passed to Items and the
    // closing brace of the tutorial.
    std::string text = "{\n";
    for (size_t i = 0; i < fields.size(); ++i)
        text += "  " + fields[i] + (i + 1 < fields.size() ? ",\n" : "\n");
    return text + "}\n";
}

bool SaveLevelFile(const std::filesystem::path& file, const LevelData& level,
                   std::vector<std::string>& problems) {
    // Escaped because the path ends up in the problem lines.
    const std::string label = Escaped(file.string());
    const std::string text = WriteLevel(level);
    // Filled only to get the loader's verdict, then dropped. A refusal returns before the file is
    // touched, with the loader's reasons in `problems`.
    LevelData check;
    if (!ParseLevel(text, label, check, problems)) return false;
    std::string why;
    if (!WriteFileAtomically(file, text, why)) {
        problems.push_back(label + ": save: expected the level written, found " + why);
        return false;
    }
    return true;
}

}  // namespace pulpline
