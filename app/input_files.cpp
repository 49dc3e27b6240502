/*
 * Turns files into parsed input and back, and reduces a level set to one 64-bit number. The two
 * readers share a path: ReadDataFile fetches the bounded text, a parser fills `out`, and the first
 * failure ends the call with `error` set. LevelSetDigest feeds the fields through Fnv in a fixed
 * order. RunGame's replay check compares that number with the one stored in a recording, so a
 * changed order or field makes existing recordings be refused.
 */
#include "app/input_files.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/io/atomic_write.h"
#include "engine/log/escaped.h"
#include "game/core/level_file_reader.h"

namespace pulpline {

namespace {

// A running hash: each call folds its bytes into h_, so the result depends on the order of calls
// as well as on the values.
class Fnv {
  public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    // Every integer is widened to long long first, so an int and a size feed the same number of
    // bytes. The bytes go in as they lie in memory.
    void Int(long long v) { Bytes(&v, sizeof v); }
    void Float(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        // Hashing the bits means 0.0f and -0.0f give different digests although they compare
        // equal.
        Int(bits);
    }
    void Vec(Vector3 v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Text(const std::string& s) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        Int(static_cast<long long>(s.size()));
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

bool ReadInputScriptFile(const std::string& file, std::vector<ScriptedEvent>& out, std::string& error) {
    const std::string label = "input script " + Escaped(file);
    std::string text;
    std::vector<std::string> problems;
    if (!ReadDataFile(file, label, text, problems, kMaxInputScriptBytes)) {
        // front() needs at least one entry, so this relies on ReadDataFile adding a problem
        // whenever it returns false. The label was passed in there, while the parser's reason
        // below gets it here.
        error = problems.front();
        return false;
    }
    std::string why;
    if (!ScriptedInput::Parse(text, out, why)) {
        error = label + ": " + why;
        return false;
    }
    return true;
}

bool ReadInputRecordFile(const std::string& file, InputRecord& out, std::string& error) {
    const std::string label = "recording " + Escaped(file);
    std::string text;
    std::vector<std::string> problems;
    if (!ReadDataFile(file, label, text, problems, kMaxRecordFileBytes)) {
        error = problems.front();
        return false;
    }
    std::string why;
    if (!ParseInputRecord(text, out, why)) {
        error = label + ": " + why;
        return false;
    }
    return true;
}

bool WriteInputRecordFile(const std::string& file, const InputRecord& record, std::string& error) {
    std::string why;
    if (!WriteFileAtomically(file, FormatInputRecord(record), why)) {
        error = "cannot write the recording " + Escaped(file) + ": " + why;
        return false;
    }
    return true;
}

bool CheckInputRecordFileWritable(const std::string& file, std::string& error) {
    std::error_code ec;
    // With the error_code overload a path that does not exist yet gives false instead of an
    // exception, and the check goes on to CanWriteAtomically.
    if (std::filesystem::is_directory(file, ec)) {
        error = "cannot write the recording " + Escaped(file) + ": it is a folder";
        return false;
    }
    std::string why;
    if (!CanWriteAtomically(file, why)) {
        error = "cannot write the recording " + Escaped(file) + ": " + why;
        return false;
    }
    return true;
}

uint64_t LevelSetDigest(const std::vector<LevelData>& levels, int recordVersion) {
    Fnv h;
    // Each list is preceded by its count, which marks where it ends and the next fields begin.
    h.Int(static_cast<long long>(levels.size()));
    for (const LevelData& l : levels) {
        h.Int(l.id);
        h.Text(l.name);
        h.Int(l.gift);
        h.Int(l.giftId);
        h.Float(l.endDelay);
        h.Int(l.theme);
        h.Float(l.maxRopeLength);
        h.Float(l.light);
        h.Vec(l.cameraPosition);
        h.Vec(l.cameraRotation);
        h.Float(l.cameraFov);
        h.Vec(l.playerPosition);
        h.Vec(l.playerRotation);
        for (float b : l.bounds) h.Float(b);
        h.Vec(l.spool);
        h.Int(static_cast<long long>(l.fireworks.size()));
        for (const PlacementData& p : l.fireworks) {
            h.Vec(p.position);
            h.Vec(p.rotation);
        }
        h.Int(static_cast<long long>(l.fruits.size()));
        for (const FruitPlacementData& f : l.fruits) {
            h.Int(static_cast<int>(f.type));
            h.Vec(f.position);
            h.Vec(f.rotation);
            h.Float(f.scale);
        }
        h.Int(static_cast<long long>(l.obstacles.size()));
        for (const ObstaclePlacementData& o : l.obstacles) {
            h.Int(static_cast<int>(o.type));
            h.Vec(o.position);
            h.Vec(o.rotation);
            h.Float(o.scale);
            // This skips to the next obstacle, and the same test after the loop skips to the next
            // level. A field added for a later format needs such a guard too, or digests of older
            // recordings stop matching.
            if (recordVersion < 2) continue;
            h.Int(static_cast<long long>(o.route.size()));
            for (const Vector3& p : o.route) h.Vec(p);
            h.Float(o.routeSpeed);
        }
        if (recordVersion < 2) continue;
        // Presence is hashed by itself: no tutorial feeds 0, an empty one feeds 1, 0, 0. The
        // arrows' optional triggers work the same way.
        h.Int(l.tutorial ? 1 : 0);
        if (!l.tutorial) continue;
        h.Int(static_cast<long long>(l.tutorial->path.size()));
        for (const Vector3& p : l.tutorial->path) h.Vec(p);
        h.Int(static_cast<long long>(l.tutorial->arrows.size()));
        for (const TutorialArrowData& arrow : l.tutorial->arrows) {
            h.Int(static_cast<int>(arrow.type));
            h.Vec(arrow.position);
            h.Vec(arrow.rotation);
            h.Float(arrow.scale);
            h.Int(arrow.trigger ? 1 : 0);
            if (arrow.trigger) {
                h.Vec(arrow.trigger->position);
                h.Vec(arrow.trigger->size);
            }
        }
    }
    return h.value();
}

}  // namespace pulpline
