// LevelFileReader: reads one JSON data file (a level or the themes) field by field and lists its
// problems, each as "FILE: FIELD: expected ..., found ...". Shared by the level and theme loaders;
// like them it uses nothing but nlohmann/json, engine/math, engine/io's bounded read and engine/log's
// escaping.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "game/core/level_file.h"

namespace pulpline {

// Vector components and bounds stay within this, so distances and squares of them stay finite.
inline constexpr float kMaxCoordinate = 1000000.0f;

class LevelFileReader {
  public:
    LevelFileReader(std::string label, std::vector<std::string>& errors);

    // Parses `text` into `root`. Malformed JSON (with its line and column), a number too large to
    // hold and a field given twice are problems; false when the text is not JSON at all.
    bool Parse(std::string_view text, nlohmann::json& root);

    // Parses `text` into `root` and checks it is an object (`expectedObject` names what one holds)
    // whose "format" is `version`. False, with Finish called, when the rest cannot be read: not JSON,
    // not an object, or another version (which may mean other fields, so only the version is reported).
    // A missing "format" is a problem, but the rest is read.
    bool VersionedObject(std::string_view text, std::string_view expectedObject, int version,
                         nlohmann::json& root);

    // Lists one problem (only the first kMaxProblemsPerFile are kept, the rest counted).
    void Problem(std::string_view field, std::string_view expected, std::string_view found);
    // Appends the line counting problems beyond the limit; call once at the end.
    void Finish();
    int problemCount() const { return problems_; }

    // True when `value` is an object; lists each field it has that is not `known`.
    bool Object(const nlohmann::json& value, const std::string& path,
                std::initializer_list<std::string_view> known);

    // Field readers: the field `key` of object `obj` at `path`. A missing field is a problem when
    // `required`, otherwise `out` keeps its default. They return true when `out` was set.
    bool Int(const nlohmann::json& obj, const std::string& path, std::string_view key, bool required,
             long long min, long long max, int& out);
    bool Number(const nlohmann::json& obj, const std::string& path, std::string_view key, bool required,
                float min, float max, float& out);
    bool Bool(const nlohmann::json& obj, const std::string& path, std::string_view key, bool required,
              bool& out);
    bool String(const nlohmann::json& obj, const std::string& path, std::string_view key, bool required,
                int maxChars, std::string& out);
    bool Vector(const nlohmann::json& obj, const std::string& path, std::string_view key, bool required,
                Vector3& out);
    // "#rrggbb".
    bool Colour(const nlohmann::json& obj, const std::string& path, std::string_view key, bool required,
                Color& out);
    // The value of a field, or null when absent (with a problem when `required`).
    const nlohmann::json* Field(const nlohmann::json& obj, const std::string& path, std::string_view key,
                                bool required, std::string_view expected);

    // Value readers, used for array items and by the field readers.
    bool IntValue(const nlohmann::json& v, const std::string& path, long long min, long long max, int& out);
    bool NumberValue(const nlohmann::json& v, const std::string& path, float min, float max, float& out);
    bool ColourValue(const nlohmann::json& v, const std::string& path, Color& out);
    // Three numbers [x, y, z], each within kMaxCoordinate.
    bool VectorValue(const nlohmann::json& v, const std::string& path, Vector3& out);

    const std::string& label() const { return label_; }

    static std::string Join(const std::string& path, std::string_view key);
    static std::string Index(const std::string& path, size_t index);
    // A short, printable account of a JSON value ("3", "\"Bananna\"", "[1, 2]", "an object").
    static std::string Describe(const nlohmann::json& v);

  private:
    std::string label_;
    std::vector<std::string>& errors_;
    int problems_ = 0;
};

// Reads a whole file from outside into `text` (ReadFileBounded): a level, the themes, an input script, a
// recording. A path that is not a regular file (a folder, a pipe, a device: never opened), a file larger
// than `maxBytes` (refused unread, or stopped one byte past it if it grows while read) and a read
// failure are listed under `label`.
bool ReadDataFile(const std::filesystem::path& file, const std::string& label, std::string& text,
                  std::vector<std::string>& errors, std::uintmax_t maxBytes = kMaxDataFileBytes);

}  // namespace pulpline
