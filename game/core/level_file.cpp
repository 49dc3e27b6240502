/*
 * Reads JSON level files into LevelData, going on after a bad field so that one run can list many
 * problems. ParseLevel reads section by section and notes in ReadSoFar which parts came out well;
 * the checks across fields use those notes to leave out values that could not be read. For these
 * checks fruits and obstacles become circles on the floor, in x and z, compared with the bounds,
 * the player, the routes and one another. LoadLevelSet parses each file of a folder, checks the
 * ids as a set, and gives out levels only if no error was added.
 */
#include "game/core/level_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <system_error>

#include "engine/log/escaped.h"
#include "engine/math/quaternion.h"
#include "game/core/level_file_reader.h"

namespace pulpline {

using nlohmann::json;

namespace {

// Measured from the templates' colliders (game/content/fruit_templates.cpp, obstacle_templates.cpp),
// rounded up; a test measures the templates again so the two cannot drift apart.
constexpr Footprint kFruitFootprints[kFruitTypeCount] = {
    {0.91f},  // Banana: the long axis of its ring
    {0.66f},  // Orange
    {0.66f},  // Cocos
    {1.11f},  // Watermalon
    {0.60f},  // GreenApple
    {0.60f},  // RedApple
    {0.60f},  // Grape
    {0.58f},  // Kiwi
    {0.78f},  // PineApple
    {0.61f},  // Lemon
    {0.60f},  // Paprika
    {0.68f},  // SpicyPaprika
    {0.66f},  // Salad
    {0.60f},  // Peach
    {0.58f},  // Pear
    {0.52f},  // Strawberry
    {0.42f},  // Blackberry
    {0.66f},  // Pomegranate
    {0.71f},  // Gift: the corners of its square ring
};

// Indexed by the obstacle type's value. The second number shifts the circle's centre ahead along
// the obstacle's own z axis, so that one circle fits a lopsided shape: at scale 1 the flamethrower
// reaches 1.14 + 1.49 = 2.63 ahead of its pivot but only 1.49 - 1.14 = 0.35 behind it.
constexpr Footprint kObstacleFootprints[kObstacleTypeCount] = {
    {0.42f},         // Normal
    {0.44f},         // Bomb
    {0.85f},         // Cutter: the blades' sweep
    {1.49f, 1.14f},  // Flamethrower: body and flame, which reaches 2.6 ahead
    {0.46f},         // Snowman
    {0.69f, 0.59f},  // Scissors: open blades ahead of the pivot
    {0.30f},         // PalmTree
    {1.28f, 0.97f},  // CrabHand: the claw at the height of its strike
    {0.40f},         // TrashCan
    {1.31f},         // SpikeRotator: the arms' sweep
};

// A number for a message: at most two decimals, no trailing zeros.
std::string Short(float v) {
    // The largest float has 39 digits before the point; with sign, point, two decimals and the
    // terminator that makes 44 characters, so 48 are enough.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    // Zeros may only be trimmed after a decimal point, which infinity and NaN do not have. The
    // point also stops the loop: "3.00" becomes "3." and then "3", while "2.50" becomes "2.5".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative number such as -0.001 prints as "-0.00" and is trimmed to "-0", which would
    // look odd in a message.
    return s == "-0" ? "0" : s;
}

// A fruit or obstacle as the layout checks see it. Only placements whose fields were read without
// a problem become one, and path is what messages call it.
struct Element {
    FloorCircle circle;
    std::string path;  // "fruits[2]"
    bool fruit = true;
    float x = 0.0f, z = 0.0f;  // the placement's own position (a footprint may lie ahead of it)
};

// Reads one placement of a fruit or an obstacle; false when any of its fields is bad.
template <typename Placement>
bool ReadPlacement(LevelFileReader& r, const json& v, const std::string& path, const char* kindWhat,
                   std::initializer_list<std::string_view> fields, Placement& out) {
    using Kind = decltype(out.type);
    if (!r.Object(v, path, fields)) return false;
    bool ok = true;
    const std::string expected = std::string(kindWhat) + " (" + EnumNameList<Kind>() + ")";
    if (const json* type = r.Field(v, path, "type", true, expected)) {
        if (!type->is_string() || !TryParseEnum(type->get_ref<const std::string&>(), out.type)) {
            r.Problem(LevelFileReader::Join(path, "type"), expected, LevelFileReader::Describe(*type));
            ok = false;
        }
    } else {
        ok = false;
    }
    // The read stands before && ok on purpose: with ok first, an earlier bad field would skip this
    // one and its problem would go unlisted.
    ok = r.Vector(v, path, "position", true, out.position) && ok;
    // An absent rotation or scale is no problem; the value already in out stays.
    if (v.contains("rotation")) ok = r.Vector(v, path, "rotation", false, out.rotation) && ok;
    if (v.contains("scale"))
        ok = r.Number(v, path, "scale", false, kScaleRange.min, kScaleRange.max, out.scale) && ok;
    return ok;
}

// Shows only x and z, since the checks that quote it are made on the floor; the y pair sits in
// b[2] and b[3].
std::string BoundsText(const std::array<float, 6>& b) {
    return "x " + Short(b[0]) + " to " + Short(b[1]) + ", z " + Short(b[4]) + " to " + Short(b[5]);
}

// Every pair of elements whose footprints overlap, found through a grid of cells as wide as the
// largest footprint, so a pair is only tested when it shares a cell. Obstacles may overlap each other.
std::vector<std::pair<size_t, size_t>> OverlappingPairs(const std::vector<Element>& elements, size_t limit) {
    std::vector<std::pair<size_t, size_t>> pairs;
    // The lower limit keeps the cell width above zero, which cellOf divides by, even with no
    // elements or with radii of zero.
    float largest = 0.25f;
    for (const Element& e : elements) largest = std::max(largest, e.circle.radius);
    // A cell is as wide as the largest circle, so a circle touches at most two cells along each
    // axis and makes at most four entries. With a largest radius of 1.5 cells are 3 wide, and a
    // circle at x 2.5 with radius 1 spans 1.5 to 3.5, cells 0 and 1.
    const float cell = 2.0f * largest;
    auto cellOf = [cell](float v) { return static_cast<long long>(std::floor(v / cell)); };
    struct Entry {
        long long cx, cz;
        size_t index;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < elements.size(); ++i) {
        const FloorCircle& c = elements[i].circle;
        for (long long cx = cellOf(c.x - c.radius); cx <= cellOf(c.x + c.radius); ++cx)
            for (long long cz = cellOf(c.z - c.radius); cz <= cellOf(c.z + c.radius); ++cz)
                entries.push_back({cx, cz, i});
    }
    // Brings the entries of one cell together, which the walk below depends on. Ordering by index
    // within a cell makes the first of each pair the earlier element, so a fruit comes before an
    // obstacle.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.cx != b.cx ? a.cx < b.cx : a.cz != b.cz ? a.cz < b.cz : a.index < b.index;
    });
    for (size_t begin = 0; begin < entries.size() && pairs.size() < limit;) {
        size_t end = begin;
        while (end < entries.size() && entries[end].cx == entries[begin].cx &&
               entries[end].cz == entries[begin].cz)
            ++end;
        // Compares the entries of one cell, begin up to end, with one another; limit also ends
        // this loop, so a big pile in a single cell cannot make an endless list.
        for (size_t i = begin; i < end; ++i)
            for (size_t j = i + 1; j < end && pairs.size() < limit; ++j) {
                const Element& a = elements[entries[i].index];
                const Element& b = elements[entries[j].index];
                if (!a.fruit && !b.fruit) continue;
                // A pair sharing several cells is taken in one: where the corner of both boxes lies.
                const float x = std::max(a.circle.x - a.circle.radius, b.circle.x - b.circle.radius);
                const float z = std::max(a.circle.z - a.circle.radius, b.circle.z - b.circle.radius);
                // No overlap is lost by this: when two circles overlap, so do their boxes, and
                // this corner lies in both, so both have an entry in its cell. With cells 3 wide
                // and lower edges at x 1.5 and 2.0 the corner is at 2.0, in cell 0, and the same
                // pair met in cell 1 is passed over.
                if (cellOf(x) != entries[begin].cx || cellOf(z) != entries[begin].cz) continue;
                if (Clearance(a.circle, b.circle) < 0.0f)
                    pairs.emplace_back(entries[i].index, entries[j].index);
            }
        begin = end;
    }
    // Pairs were found in cell order; sorting puts their messages in the order of the elements in
    // the file.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The rules beyond the fields' own types and ranges: everything inside the player's box, no
// footprint overlapping a fruit's, the player clear of every element, the gift rules.
void CheckLayout(LevelFileReader& r, const LevelData& level, bool boundsOk, bool playerOk,
                 const std::vector<Element>& elements, const std::vector<bool>& fruitOk) {
    const std::array<float, 6>& b = level.bounds;
    // Without a good box there is nothing to hold positions against, but the overlap, player and
    // gift checks below still run.
    if (boundsOk) {
        if (playerOk) {
            const Vector3 p = level.playerPosition;
            if (p.x < b[0] || p.x > b[1] || p.z < b[4] || p.z > b[5])
                r.Problem("player.position", "a start inside player.bounds (" + BoundsText(b) + ")",
                          "x " + Short(p.x) + ", z " + Short(p.z));
        }
        // A fruit the character cannot walk all the way round is a real fault; an obstacle only has to
        // stand on the floor: a flamethrower at the edge may reach past it.
        for (const Element& e : elements) {
            const FloorCircle& c = e.circle;
            if (!e.fruit) {
                if (e.x < b[0] || e.x > b[1] || e.z < b[4] || e.z > b[5])
                    r.Problem(e.path + ".position", "a position inside player.bounds (" + BoundsText(b) + ")",
                              "x " + Short(e.x) + ", z " + Short(e.z));
                continue;
            }
            // The whole circle has to fit, not just its centre: a banana at scale 1 and x -4.5
            // reaches down to -5.41, outside an xMin of -5. Touching the edge is allowed.
            if (c.x - c.radius < b[0] || c.x + c.radius > b[1] || c.z - c.radius < b[4] ||
                c.z + c.radius > b[5])
                r.Problem(e.path + ".position",
                          "its footprint (radius " + Short(c.radius) + ") inside player.bounds (" +
                              BoundsText(b) + ")",
                          "x " + Short(c.x - c.radius) + " to " + Short(c.x + c.radius) + ", z " +
                              Short(c.z - c.radius) + " to " + Short(c.z + c.radius));
        }
    }
    // Higher than the number of problems listed for a file, so the count can go on past the list,
    // yet bounded for a level with everything in one heap.
    const size_t limit = 4 * static_cast<size_t>(kMaxProblemsPerFile);
    // Fruits come first in `elements`, so the later of a pair is the obstacle of a mixed one.
    for (const auto& [i, j] : OverlappingPairs(elements, limit)) {
        const Element& a = elements[j];
        const Element& b = elements[i];
        // The problem is put on the later element and names the earlier one. Two oranges at scale
        // 1 with centres 1.2 apart are reported as needing at least 0.66 + 0.66 = 1.32, with 1.2
        // found.
        r.Problem(a.path + ".position",
                  "at least " + Short(a.circle.radius + b.circle.radius) + " from " + b.path +
                      " (their footprints' radii added)",
                  Short(std::hypot(a.circle.x - b.circle.x, a.circle.z - b.circle.z)));
    }
    if (playerOk) {
        // The player is tested as a circle too, against obstacles as well as fruits; a clearance
        // of exactly 0, just touching, passes.
        const FloorCircle player{level.playerPosition.x, level.playerPosition.z, kPlayerFootprintRadius};
        for (const Element& e : elements)
            if (Clearance(player, e.circle) < 0.0f)
                r.Problem("player.position",
                          "a start at least " + Short(player.radius + e.circle.radius) + " from " + e.path +
                              " (their footprints' radii added)",
                          Short(std::hypot(player.x - e.circle.x, player.z - e.circle.z)));
    }
    int gifts = 0;
    for (size_t i = 0; i < level.fruits.size(); ++i) {
        // A fruit with a bad field is passed over, since its type may not be what the file meant.
        if (!fruitOk[i] || level.fruits[i].type != FruitType::Gift) continue;
        const std::string path = LevelFileReader::Index("fruits", i) + ".type";
        // In an ordinary level each Gift is a problem; in a gift level the first one passes and
        // those after it are reported.
        if (!level.gift)
            r.Problem(path, "a Gift only in a level with \"gift\": true", "\"Gift\"");
        else if (gifts > 0)
            r.Problem(path, "at most one Gift", "a second one");
        ++gifts;
    }
    if (level.gift && gifts == 0) r.Problem("fruits", "exactly one Gift in a gift level", "none");
}

// Turns a centre and a full side into the range it covers: centre 2 and size 3 give "0.5 to 3.5"
// after the axis name.
std::string RangeText(const char* axis, float centre, float size) {
    return std::string(axis) + " " + Short(centre - size / 2.0f) + " to " + Short(centre + size / 2.0f);
}

// The volume that reveals the next arrow: a box the character can walk into.
void ReadTrigger(LevelFileReader& r, const json& v, const std::string& path, const LevelData& level,
                 bool boundsOk, TutorialTriggerData& out) {
    if (!r.Object(v, path, {"position", "size"})) return;
    bool ok = r.Vector(v, path, "position", true, out.position);
    const std::string sizeAt = LevelFileReader::Join(path, "size");
    const char* expected = "three numbers [x, y, z], the volume's sides";
    if (const json* size = r.Field(v, path, "size", true, expected)) {
        if (!size->is_array() || size->size() != 3) {
            r.Problem(sizeAt, expected, LevelFileReader::Describe(*size));
            ok = false;
        } else {
            // The sides are read one by one, because they have a range of their own, and a bad
            // side does not stop the others from being read.
            float c[3] = {};
            for (size_t i = 0; i < 3; ++i)
                ok = r.NumberValue((*size)[i], LevelFileReader::Index(sizeAt, i), kTriggerSizeRange.min,
                                   kTriggerSizeRange.max, c[i]) &&
                     ok;
            out.size = {c[0], c[1], c[2]};
        }
    } else {
        ok = false;
    }
    // The position checks need both the volume's own numbers and the player's box; with either one
    // bad they would only add misleading problems.
    if (!ok || !boundsOk) return;
    const std::array<float, 6>& b = level.bounds;
    const Vector3 p = out.position, s = out.size;
    // Two boxes miss each other when one ends before the other begins on some axis. Edges that
    // just meet still count as overlapping: a volume at x 6 with side 2 starts at 5 and passes
    // with xMax 5.
    if (p.x - s.x / 2 > b[1] || p.x + s.x / 2 < b[0] || p.z - s.z / 2 > b[5] || p.z + s.z / 2 < b[4])
        r.Problem(path, "a volume overlapping player.bounds (" + BoundsText(b) + ")",
                  RangeText("x", p.x, s.x) + ", " + RangeText("z", p.z, s.z));
    // The character's height is taken to be yMin, b[2]. With yMin 0, a volume at y 1 with height 2
    // covers 0 to 2 and passes; at y 3 it covers 2 to 4 and is reported.
    if (p.y - s.y / 2 > b[2] || p.y + s.y / 2 < b[2])
        r.Problem(path, "a volume reaching the character's height (y " + Short(b[2]) + ")",
                  RangeText("y", p.y, s.y));
}

// Whether a trigger must be there depends on the arrow's place in the list: of three arrows, the
// first two need one and the third must have none.
void ReadArrow(LevelFileReader& r, const json& v, const std::string& path, bool last, const LevelData& level,
               bool boundsOk, TutorialArrowData& out) {
    if (!r.Object(v, path, {"type", "position", "rotation", "scale", "trigger"})) return;
    const std::string expected = "an arrow kind (" + EnumNameList<TutorialArrowKind>() + ")";
    if (const json* type = r.Field(v, path, "type", true, expected))
        if (!type->is_string() || !TryParseEnum(type->get_ref<const std::string&>(), out.type))
            r.Problem(LevelFileReader::Join(path, "type"), expected, LevelFileReader::Describe(*type));
    r.Vector(v, path, "position", true, out.position);
    if (v.contains("rotation")) r.Vector(v, path, "rotation", false, out.rotation);
    if (v.contains("scale")) r.Number(v, path, "scale", false, kScaleRange.min, kScaleRange.max, out.scale);
    const std::string triggerAt = LevelFileReader::Join(path, "trigger");
    const json* trigger = r.Field(v, path, "trigger", false, "");
    // Each volume reveals one more arrow: one volume for every arrow after the first.
    if (!trigger && !last) {
        r.Problem(triggerAt, "the volume that reveals the next arrow, an object with position and size",
                  "nothing");
    } else if (trigger && last) {
        r.Problem(triggerAt, "no volume on the last arrow (no arrow follows it)",
                  LevelFileReader::Describe(*trigger));
    } else if (trigger) {
        // The trigger is created first, so that ReadTrigger fills the stored one in place.
        out.trigger.emplace();
        ReadTrigger(r, *trigger, triggerAt, level, boundsOk, *out.trigger);
    }
}

// A moving obstacle's route: the points it walks through from its own position, and its speed.
void ReadRoute(LevelFileReader& r, const json& v, const std::string& path, ObstaclePlacementData& out) {
    if (!r.Object(v, path, {"points", "speed"})) return;
    const std::string expected = "an array of 1 to " + std::to_string(kMaxRoutePoints) + " points";
    if (const json* points = r.Field(v, path, "points", true, expected)) {
        // The length is checked before any point is read, so an array that is too long costs one
        // problem and no further work.
        if (!points->is_array() || points->empty() || points->size() > kMaxRoutePoints) {
            r.Problem(LevelFileReader::Join(path, "points"), expected, LevelFileReader::Describe(*points));
        } else {
            for (size_t i = 0; i < points->size(); ++i) {
                Vector3 p;
                if (r.VectorValue((*points)[i], LevelFileReader::Index(path + ".points", i), p))
                    out.route.push_back(p);
            }
        }
    }
    if (v.contains("speed"))
        r.Number(v, path, "speed", false, kRouteSpeedRange.min, kRouteSpeedRange.max, out.routeSpeed);
}

// Free floor between a circle and a circle of `radius` swept from a to b (negative when they meet).
float SweptClearance(const FloorCircle& c, float ax, float az, float bx, float bz, float radius) {
    const float dx = bx - ax, dz = bz - az, len2 = dx * dx + dz * dz;
    // t is where along the leg the moving circle comes nearest, held to 0..1 so that it stays
    // between the ends. For a leg from (0, 0) to (4, 0) and a centre at (2, 3), t is 0.5 and the
    // distance 3; for a centre at (6, 0), 1.5 is cut to 1 and the distance is 2. A leg without
    // length uses 0, which avoids dividing by zero.
    const float t = len2 > 0.0f ? std::clamp(((c.x - ax) * dx + (c.z - az) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(c.x - (ax + t * dx), c.z - (az + t * dz)) - radius - c.radius;
}

// A moving obstacle stands on the floor all along its route and never runs into a fruit or the
// character's start: its footprint, carried along every leg, keeps clear of theirs.
void CheckRoutes(LevelFileReader& r, const LevelData& level, bool playerOk,
                 const std::vector<bool>& fruitOk) {
    // Called only when the bounds were read well, so they are used here without asking again.
    const std::array<float, 6>& b = level.bounds;
    for (size_t i = 0; i < level.obstacles.size(); ++i) {
        const ObstaclePlacementData& o = level.obstacles[i];
        if (o.route.empty()) continue;
        const std::string path = LevelFileReader::Index("obstacles", i) + ".route";
        for (size_t k = 0; k < o.route.size(); ++k) {
            const Vector3 p = o.route[k];
            if (p.x < b[0] || p.x > b[1] || p.z < b[4] || p.z > b[5])
                r.Problem(LevelFileReader::Index(path + ".points", k),
                          "a point inside player.bounds (" + BoundsText(b) + ")",
                          "x " + Short(p.x) + ", z " + Short(p.z));
        }
        // The footprint's offset from the obstacle's origin stays the same as it moves.
        const FloorCircle at = PlacedFootprint(o);
        // For an unturned flamethrower at scale 1 and z 4 the circle lies at z 5.14, so oz is 1.14
        // and is added to both ends of each leg.
        const float ox = at.x - o.position.x, oz = at.z - o.position.z;
        // Gives the smallest clearance over all the legs. Starting from infinity lets the first
        // leg set the value, and there is at least one leg because empty routes were skipped
        // above.
        auto nearest = [&](const FloorCircle& c) {
            float best = std::numeric_limits<float>::infinity();
            Vector3 from = o.position;
            for (const Vector3& to : o.route) {
                best = std::min(best,
                                SweptClearance(c, from.x + ox, from.z + oz, to.x + ox, to.z + oz, at.radius));
                // The next leg starts where this one ended; the first one started at the
                // obstacle's own position.
                from = to;
            }
            return best;
        };
        for (size_t f = 0; f < level.fruits.size(); ++f) {
            // The footprint of a fruit that was not read well would rest on doubtful numbers, so
            // it is left out.
            if (!fruitOk[f]) continue;
            const FloorCircle fruit = PlacedFootprint(level.fruits[f]);
            if (nearest(fruit) < 0.0f)
                r.Problem(path,
                          "a route whose footprint (radius " + Short(at.radius) + ") keeps clear of " +
                              LevelFileReader::Index("fruits", f),
                          "it runs into it");
        }
        if (playerOk &&
            nearest({level.playerPosition.x, level.playerPosition.z, kPlayerFootprintRadius}) < 0.0f)
            r.Problem(path, "a route whose footprint keeps clear of the character's start",
                      "it runs into it");
    }
}

// The tutorial guides: a ground path the character walks along point by point, step arrows with the
// volumes that reveal them one after another, or both.
void ReadTutorial(LevelFileReader& r, const json& v, LevelData& level, bool boundsOk,
                  const std::vector<Element>& elements) {
    if (!r.Object(v, "tutorial", {"path", "arrows"})) return;
    // Created before its parts are read, so a level whose file has a tutorial object holds a
    // tutorial even if a part of it is bad.
    TutorialData& out = level.tutorial.emplace();
    const json* path = r.Field(v, "tutorial", "path", false, "");
    const json* arrows = r.Field(v, "tutorial", "arrows", false, "");
    // Each part is optional by itself, so the rule that at least one is there needs its own check.
    if (!path && !arrows) r.Problem("tutorial", "a path, arrows or both", "neither");
    const std::array<float, 6>& b = level.bounds;

    if (path) {
        const std::string expected = "an array of 1 to " + std::to_string(kMaxTutorialPathPoints) + " points";
        if (!path->is_array() || path->empty() || path->size() > kMaxTutorialPathPoints) {
            r.Problem("tutorial.path", expected, LevelFileReader::Describe(*path));
        } else {
            for (size_t i = 0; i < path->size(); ++i) {
                const std::string at = LevelFileReader::Index("tutorial.path", i);
                Vector3 p;
                if (!r.VectorValue((*path)[i], at, p)) continue;
                // The point is kept before the checks that follow; those only report, and a
                // reported problem already makes ParseLevel return false.
                out.path.push_back(p);
                if (!boundsOk) continue;
                // A point the character cannot reach would hold the path there for ever.
                if (p.x < b[0] || p.x > b[1] || p.z < b[4] || p.z > b[5])
                    r.Problem(at, "a point inside player.bounds (" + BoundsText(b) + ")",
                              "x " + Short(p.x) + ", z " + Short(p.z));
                // The height is compared with yMin, b[2], which the trigger check also takes as
                // the character's height.
                if (std::fabs(p.y - b[2]) > kPathHeightTolerance)
                    r.Problem(at,
                              "a point at the character's height (y " + Short(b[2]) + ", give or take " +
                                  Short(kPathHeightTolerance) + ")",
                              "y " + Short(p.y));
                // The path runs on free floor, never across a fruit or into a hazard. Past the listing
                // limit the rest is only "at least" counted, so a pile of elements costs no more.
                for (const Element& e : elements) {
                    if (r.problemCount() > kMaxProblemsPerFile) break;
                    const float d = std::hypot(p.x - e.circle.x, p.z - e.circle.z);
                    // Measures from the point itself, without adding the player's radius, and a
                    // point right on the footprint's edge passes.
                    if (d < e.circle.radius)
                        r.Problem(at,
                                  "a point outside " + e.path + "'s footprint (radius " +
                                      Short(e.circle.radius) + ")",
                                  Short(d) + " from its centre");
                }
            }
        }
    }

    if (arrows) {
        const std::string expected = "an array of 1 to " + std::to_string(kMaxTutorialArrows) + " arrows";
        if (!arrows->is_array() || arrows->empty() || arrows->size() > kMaxTutorialArrows) {
            r.Problem("tutorial.arrows", expected, LevelFileReader::Describe(*arrows));
        } else {
            // Sized up front so that each arrow keeps its index from the file and can be filled in
            // place, whatever happens to its neighbours.
            out.arrows.resize(arrows->size());
            for (size_t i = 0; i < arrows->size(); ++i)
                ReadArrow(r, (*arrows)[i], LevelFileReader::Index("tutorial.arrows", i),
                          i + 1 == arrows->size(), level, boundsOk, out.arrows[i]);
        }
    }
}

// What the checks across fields need from the fields read before them.
struct ReadSoFar {
    // Both start as false, so a player section that is absent or not an object counts as not read
    // and its checks are left out.
    bool playerOk = false, boundsOk = false;
    std::vector<Element> elements;  // fruits first, then obstacles
    // Has one flag for each entry of level.fruits, bad ones included. The elements list leaves bad
    // ones out, so its indices do not match these.
    std::vector<bool> fruitOk;
};

// The text as one object of level fields in this build's format; false, with the problems finished,
// when nothing more can be read (another version may mean other fields, so only the version is
// reported then).
bool ReadRoot(LevelFileReader& r, std::string_view text, json& root) {
    if (!r.VersionedObject(text, "an object of level fields", kLevelFormatVersion, root)) return false;
    // The result is not needed: problems are gathered in r, and the reading goes on so that those
    // of later fields are listed too.
    r.Object(root, "",
             {"format", "id", "name", "gift", "giftId", "endDelay", "theme", "maxRopeLength", "light",
              "camera", "player", "spool", "fireworks", "fruits", "obstacles", "tutorial"});
    return true;
}

void ReadScalars(LevelFileReader& r, const json& root, LevelData& out) {
    const int maxInt = std::numeric_limits<int>::max();
    // Accepted ids start at 0, which lets LoadLevelSet take a negative id as one that is not
    // known.
    r.Int(root, "", "id", true, 0, maxInt, out.id);
    r.String(root, "", "name", false, kMaxNameChars, out.name);
    r.Bool(root, "", "gift", false, out.gift);
    // -1 is accepted as well, the value LevelController starts its giftID with.
    r.Int(root, "", "giftId", false, -1, maxInt, out.giftId);
    r.Number(root, "", "endDelay", false, kEndDelayRange.min, kEndDelayRange.max, out.endDelay);
    r.Int(root, "", "theme", true, std::numeric_limits<int>::min(), maxInt, out.theme);
    r.Number(root, "", "maxRopeLength", true, kMaxRopeLengthRange.min, kMaxRopeLengthRange.max,
             out.maxRopeLength);
    r.Number(root, "", "light", false, kLightRange.min, kLightRange.max, out.light);
}

void ReadCamera(LevelFileReader& r, const json& root, LevelData& out) {
    const json* camera = r.Field(root, "", "camera", true, "an object with position, rotation and fov");
    // Without a camera object its three fields are not looked for, so one fault does not turn into
    // four.
    if (!camera || !r.Object(*camera, "camera", {"position", "rotation", "fov"})) return;
    r.Vector(*camera, "camera", "position", true, out.cameraPosition);
    r.Vector(*camera, "camera", "rotation", true, out.cameraRotation);
    r.Number(*camera, "camera", "fov", true, kCameraFovRange.min, kCameraFovRange.max, out.cameraFov);
}

// The box the character walks in; true when it is six numbers that make a box.
bool ReadBounds(LevelFileReader& r, const json& player, std::array<float, 6>& b) {
    const char* expected = "six numbers [xMin, xMax, yMin, yMax, zMin, zMax]";
    const json* bounds = r.Field(player, "player", "bounds", true, expected);
    if (!bounds) return false;
    if (!bounds->is_array() || bounds->size() != 6) {
        r.Problem("player.bounds", expected, LevelFileReader::Describe(*bounds));
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < 6; ++i)
        ok = r.NumberValue((*bounds)[i], LevelFileReader::Index("player.bounds", i), -kMaxCoordinate,
                           kMaxCoordinate, b[i]) &&
             ok;
    if (!ok) return false;
    // Equal ends are refused as well: an xMin and xMax both at 2 would leave no floor to stand on.
    if (!(b[0] < b[1])) {
        r.Problem("player.bounds", "xMin < xMax", "xMin " + Short(b[0]) + ", xMax " + Short(b[1]));
        return false;
    }
    if (!(b[4] < b[5])) {
        r.Problem("player.bounds", "zMin < zMax", "zMin " + Short(b[4]) + ", zMax " + Short(b[5]));
        return false;
    }
    return true;
}

void ReadPlayer(LevelFileReader& r, const json& root, LevelData& out, ReadSoFar& so) {
    const json* player = r.Field(root, "", "player", true, "an object with position, rotation and bounds");
    if (!player || !r.Object(*player, "player", {"position", "rotation", "bounds"})) return;
    // Only the position decides playerOk, since the checks that ask for it never use the rotation.
    so.playerOk = r.Vector(*player, "player", "position", true, out.playerPosition);
    r.Vector(*player, "player", "rotation", true, out.playerRotation);
    so.boundsOk = ReadBounds(r, *player, out.bounds);
}

// An array of at most kMaxLevelElements entries; a longer one is one problem, its entries unread.
const json* ElementArray(LevelFileReader& r, const json& root, const char* key, bool required) {
    const json* v = r.Field(root, "", key, required, "an array");
    if (v && !v->is_array()) {
        r.Problem(key, "an array", LevelFileReader::Describe(*v));
        return nullptr;
    }
    // The cap also bounds the later work, such as comparing each route with every fruit.
    if (v && v->size() > kMaxLevelElements) {
        r.Problem(key, "an array of at most " + std::to_string(kMaxLevelElements) + " entries",
                  LevelFileReader::Describe(*v));
        return nullptr;
    }
    return v;
}

void ReadFireworks(LevelFileReader& r, const json& root, LevelData& out) {
    const json* fireworks = ElementArray(r, root, "fireworks", false);
    if (!fireworks) return;
    for (size_t i = 0; i < fireworks->size(); ++i) {
        const std::string path = LevelFileReader::Index("fireworks", i);
        PlacementData p;
        if (!r.Object((*fireworks)[i], path, {"position", "rotation"})) continue;
        r.Vector((*fireworks)[i], path, "position", true, p.position);
        r.Vector((*fireworks)[i], path, "rotation", true, p.rotation);
        out.fireworks.push_back(p);
    }
}

void ReadFruits(LevelFileReader& r, const json& root, LevelData& out, ReadSoFar& so) {
    const json* fruits = ElementArray(r, root, "fruits", true);
    if (!fruits) return;
    // One entry for each fruit in the file, even a bad one, so "fruits[2]" in a message and
    // level.fruits[2] are the same fruit.
    out.fruits.resize(fruits->size());
    so.fruitOk.resize(fruits->size());
    for (size_t i = 0; i < fruits->size(); ++i) {
        const std::string path = LevelFileReader::Index("fruits", i);
        // Stays valid through the round because the vector was sized beforehand. It is empty at
        // this point and is only used once ReadPlacement has filled it.
        const FruitPlacementData& f = out.fruits[i];
        so.fruitOk[i] = ReadPlacement(r, (*fruits)[i], path, "a fruit kind",
                                      {"type", "position", "rotation", "scale"}, out.fruits[i]);
        if (so.fruitOk[i])
            so.elements.push_back({PlacedFootprint(f), path, true, f.position.x, f.position.z});
    }
}

// Has to run after ReadFruits: CheckLayout counts on fruits coming first in the elements list when
// it picks which one of a pair to report.
void ReadObstacles(LevelFileReader& r, const json& root, LevelData& out, ReadSoFar& so) {
    const json* obstacles = ElementArray(r, root, "obstacles", false);
    if (!obstacles) return;
    out.obstacles.resize(obstacles->size());
    for (size_t i = 0; i < obstacles->size(); ++i) {
        const std::string path = LevelFileReader::Index("obstacles", i);
        const json& v = (*obstacles)[i];
        const ObstaclePlacementData& o = out.obstacles[i];
        if (ReadPlacement(r, v, path, "an obstacle kind", {"type", "position", "rotation", "scale", "route"},
                          out.obstacles[i]))
            so.elements.push_back({PlacedFootprint(o), path, false, o.position.x, o.position.z});
        // The route is read even if another field of the obstacle is bad, so its problems are
        // listed in the same run. The test for the key comes first because [] on a constant json
        // object needs the key to exist.
        if (v.is_object() && v.contains("route"))
            ReadRoute(r, v["route"], LevelFileReader::Join(path, "route"), out.obstacles[i]);
    }
}

}  // namespace

Footprint FruitFootprint(FruitType type) {
    const int i = static_cast<int>(type);
    // A value outside the table gets a default footprint, where indexing with it would read past
    // the array.
    return i >= 0 && i < kFruitTypeCount ? kFruitFootprints[i] : Footprint{};
}

Footprint ObstacleFootprint(ObstacleType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kObstacleTypeCount ? kObstacleFootprints[i] : Footprint{};
}

FloorCircle PlaceFootprint(Footprint footprint, Vector3 position, Vector3 rotation, float scale) {
    // The circle grows with the element: scissors at scale 2 have a radius of 1.38 and a centre
    // 1.18 ahead of the pivot.
    FloorCircle c{position.x, position.z, footprint.radius * scale};
    if (footprint.forward != 0.0f) {
        // The shift follows the element's rotation, and only its x and z are used. Turned a
        // quarter about the y axis, the centre moves along x and no longer along z; when tilted,
        // it moves less far over the floor.
        const Vector3 ahead = Quaternion::Euler(rotation) * Vector3{0.0f, 0.0f, footprint.forward * scale};
        c.x += ahead.x;
        c.z += ahead.z;
    }
    return c;
}

FloorCircle PlacedFootprint(const FruitPlacementData& f) {
    return PlaceFootprint(FruitFootprint(f.type), f.position, f.rotation, f.scale);
}

FloorCircle PlacedFootprint(const ObstaclePlacementData& o) {
    return PlaceFootprint(ObstacleFootprint(o.type), o.position, o.rotation, o.scale);
}

// The gap between two circles: radii of 0.6 and 0.66 with centres 2 apart leave 0.74. It is 0 when
// they touch and negative when they overlap, which is why the callers test for below 0.
float Clearance(const FloorCircle& a, const FloorCircle& b) {
    return std::hypot(a.x - b.x, a.z - b.z) - a.radius - b.radius;
}

bool ParseLevel(std::string_view text, const std::string& fileLabel, LevelData& out,
                std::vector<std::string>& errors) {
    // Clears whatever the caller had in out, so that a field absent from the file holds its
    // default and nothing from an earlier level.
    out = LevelData{};
    out.file = fileLabel;
    LevelFileReader r(fileLabel, errors);
    json root;
    if (!ReadRoot(r, text, root)) return false;
    ReadSoFar so;
    ReadScalars(r, root, out);
    ReadCamera(r, root, out);
    ReadPlayer(r, root, out, so);
    r.Vector(root, "", "spool", true, out.spool);
    ReadFireworks(r, root, out);
    ReadFruits(r, root, out, so);
    ReadObstacles(r, root, out, so);
    // Read after the fruits and obstacles, since path points are checked against their footprints.
    if (const json* tutorial = r.Field(root, "", "tutorial", false, ""))
        ReadTutorial(r, *tutorial, out, so.boundsOk, so.elements);

    // The checks across fields come last, when every section has been read and so is complete.
    CheckLayout(r, out, so.boundsOk, so.playerOk, so.elements, so.fruitOk);
    if (so.boundsOk) CheckRoutes(r, out, so.playerOk, so.fruitOk);
    r.Finish();
    // One problem is enough for false, yet out then still holds what could be read; LoadLevelSet
    // uses the id from it.
    return r.problemCount() == 0;
}

bool LoadLevelSet(const std::filesystem::path& dir, std::vector<LevelData>& out,
                  std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    // Emptied here and filled only at the very end, so after a false return the caller has no
    // levels rather than some of them.
    out.clear();
    const std::string dirLabel = Escaped(dir.string());
    // The list may already hold messages from before this call, so success is judged by whether it
    // has grown.
    const size_t errorsBefore = errors.size();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back(dirLabel + ": folder: expected a folder of level files, found " +
                         (fs::exists(dir, ec) ? "a file" : "nothing"));
        return false;
    }
    std::vector<fs::path> files;
    // Going on with the error code avoids exceptions from the listing; a failed step ends the
    // loop, and ec is looked at after it.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json") continue;
        // A separate code, so that failing to learn the kind of one entry is not taken for a
        // failure of the whole listing.
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;  // a folder is not a level file, whatever its name
        files.push_back(p);
    }
    if (ec) {
        errors.push_back(dirLabel + ": folder: expected a readable folder, found " + ec.message());
        return false;
    }
    // Names only decide the order problems are listed in; the ids decide the play order.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        errors.push_back(dirLabel + ": levels: expected at least one *.json level file, found none");
        return false;
    }

    std::vector<LevelData> levels;
    bool idsKnown = true;
    for (const fs::path& file : files) {
        const std::string label = Escaped(file.string());
        std::string text;
        LevelData level;
        // Set here for a file that cannot be read, since ParseLevel, which sets it too, is not
        // called then.
        level.file = label;
        // The result can be ignored: a failure has put its messages in errors, and their number is
        // checked at the end.
        if (ReadDataFile(file, label, text, errors)) ParseLevel(text, label, level, errors);
        // Has to come after ParseLevel, which replaces the whole level with a fresh one and would
        // wipe it.
        level.source = file;
        // A single unknown id turns off the search for missing ones below, since the missing id
        // may well be the one that could not be read.
        idsKnown = idsKnown && level.id >= 0;
        levels.push_back(std::move(level));
    }

    // The set: ids exactly 0 .. count - 1, each once.
    const int count = static_cast<int>(levels.size());
    // Holds pointers into levels, so levels must not grow or be reordered while the map is in use;
    // the sort comes after its last use.
    std::map<int, const LevelData*> byId;
    for (const LevelData& level : levels) {
        if (level.id < 0) continue;
        // emplace keeps the first level with an id, so a later duplicate is reported against that
        // earlier file.
        const auto [it, inserted] = byId.emplace(level.id, &level);
        if (!inserted)
            errors.push_back(level.file + ": id: expected an id no other level of the set has, found " +
                             std::to_string(level.id) + ", as in " + it->second->file);
        else if (level.id >= count)
            errors.push_back(level.file + ": id: expected an id from 0 to " + std::to_string(count - 1) +
                             " (one per level file of the set), found " + std::to_string(level.id));
    }
    if (idsKnown) {
        std::string missing;
        int missingCount = 0;
        // With three files and the ids 0, 1 and 5, the loop above reports 5 as outside 0 to 2 and
        // this one finds 2 missing.
        for (int id = 0; id < count; ++id) {
            if (byId.count(id)) continue;
            // At most 20 ids are written out, but counting goes on, so that the dots are added
            // only when there are more.
            if (++missingCount <= 20) missing += (missing.empty() ? "" : ", ") + std::to_string(id);
        }
        if (missingCount > 20) missing += ", ...";
        if (missingCount > 0)
            errors.push_back(dirLabel + ": ids: expected every id from 0 to " + std::to_string(count - 1) +
                             " once, found no level with id" + (missingCount > 1 ? "s " : " ") + missing);
    }
    if (errors.size() != errorsBefore) return false;
    // With the ids now known to be 0 to count - 1, each once, sorting puts every level at the
    // index equal to its id.
    std::sort(levels.begin(), levels.end(),
              [](const LevelData& a, const LevelData& b) { return a.id < b.id; });
    out = std::move(levels);
    return true;
}

}  // namespace pulpline
