/*
 * Turns JSON text into a document tree and reads typed, range-checked values out of it, writing
 * each problem as one line with the field's path, what was expected and what was found. Text
 * enters through Parse, directly or by way of VersionedObject, and the parser's events build the
 * tree. The getters then look up a key with Field and hand the value to a checker such as
 * IntValue, which sets `out` only when the value passes. A problem does not stop the reading by
 * itself, so one run can list many; problems_ counts them and caps the list. Finish adds the
 * closing count and belongs after the last check. ReadDataFile stands apart: it loads a file's
 * bytes and reports straight to the caller's list.
 */
#include "game/core/level_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/io/bounded_read.h"
#include "engine/log/escaped.h"
#include "game/core/level_file.h"

namespace pulpline {

using nlohmann::json;

namespace {

// Limits how much of a key, string or token from the file is quoted in a problem line, counted in
// code points.
constexpr size_t kMaxShownChars = 40;

// Cuts a UTF-8 string to at most `max` code points, marking the cut.
std::string Shorten(const std::string& s, size_t max) {
    size_t points = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point. Skipping them means a cut can only
        // fall where a new code point starts, never inside one.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // The cut comes at the start of code point max + 1: with max 40, a text of 40 code points
        // is returned whole and one of 41 keeps its first 40 and gains "...".
        if (points++ == max) return s.substr(0, i) + "...";
    }
    return s;
}

// Counts the bytes that start a code point, so "é", two bytes in UTF-8, counts as one. The text
// must be valid UTF-8 for the count to be exact.
size_t CodePoints(const std::string& s) {
    size_t points = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++points;
    return points;
}

// Builds the document from the parser's events, like nlohmann's own builder, but also notes a field
// given twice (the parser would keep the last silently) and where a parse error happened.
class DocumentBuilder : public nlohmann::json_sax<json> {
  public:
    explicit DocumentBuilder(json& root) : root_(root) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t& v) override { return Put(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& k) override {
        // A key only arrives inside an object, so there is a frame to read. The test for a
        // duplicate has to happen here: once the value arrives, Slot creates the entry or finds
        // the old one, and the two cases look alike.
        Frame& top = frames_.back();
        if (top.value->contains(k))
            duplicates.push_back(Join(PathHere(), Escaped(Shorten(k, kMaxShownChars))));
        top.key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        errorPosition = position;
        errorToken = lastToken;
        errorText = ex.what();
        errorId = ex.id;
        // The path must be taken while frames_ still shows where the parser stopped. A number that
        // overflowed has not been stored, so the next value's path is that number's own field.
        errorField = PathOfNextValue();
        return false;
    }

    static constexpr size_t kMaxDepth = 32;
    std::vector<std::string> duplicates;  // paths of fields given more than once
    std::optional<std::string> tooDeep;   // where the nesting went past kMaxDepth
    size_t errorPosition = 0;
    std::string errorToken, errorText, errorField;
    int errorId = 0;

  private:
    // One container that is still open. `value` points into the tree, and it stays valid because
    // only the innermost container grows: an array that reallocates moves finished items, to which
    // no frame points.
    struct Frame {
        json* value;
        size_t count = 0;  // items so far (arrays)
        std::string key;   // the field being read (objects)
    };

    // Gives the place for the next value: the root when nothing is open, a new last item in an
    // array, or the entry under the current key in an object. For a key given twice it is the old
    // entry, so the last value wins.
    json* Slot() {
        if (frames_.empty()) return &root_;
        Frame& top = frames_.back();
        if (top.value->is_array()) {
            top.value->push_back(nullptr);
            ++top.count;
            return &top.value->back();
        }
        return &(*top.value)[top.key];
    }
    bool Put(json v) {
        *Slot() = std::move(v);
        return true;
    }
    // Stores the empty container first and then pushes a frame pointing at the stored one, so that
    // its items are written straight into the tree. Returning false makes the parser stop.
    bool Open(json v) {
        // Nothing in a data file nests deeply; a document that does is refused before it costs.
        if (frames_.size() >= kMaxDepth) {
            // With 32 containers open, the 33rd is refused here. The parser does not call
            // parse_error for this, so tooDeep is the only trace of the reason.
            tooDeep = PathOfNextValue();
            return false;
        }
        json* slot = Slot();
        *slot = std::move(v);
        frames_.push_back(Frame{slot, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }

    // The path of the container being read, built only when a problem needs it.
    std::string PathHere() const {
        std::string path;
        // Each open container is named by its parent's frame, and the root has no name. With the
        // second item of "fruits" open, the frames are the root (key "fruits"), the array (count
        // 2) and the item, which gives "fruits[1]". The count is one past the index because Slot
        // raised it when the item was opened.
        for (size_t i = 1; i < frames_.size(); ++i) {
            const Frame& parent = frames_[i - 1];
            if (parent.value->is_array()) {
                path += "[" + std::to_string(parent.count - 1) + "]";
            } else {
                if (!path.empty()) path += '.';
                path += Escaped(Shorten(parent.key, kMaxShownChars));
            }
        }
        return path;
    }
    std::string PathOfNextValue() const {
        if (frames_.empty()) return "";
        // Here `count` is used without subtracting one, since the next item has not been added
        // yet: after two items the next is [2].
        const Frame& top = frames_.back();
        return top.value->is_array()
                   ? LevelFileReader::Index(PathHere(), top.count)
                   : LevelFileReader::Join(PathHere(), Escaped(Shorten(top.key, kMaxShownChars)));
    }
    static std::string Join(const std::string& path, const std::string& key) {
        return LevelFileReader::Join(path, key);
    }

    json& root_;
    std::vector<Frame> frames_;
};

// nlohmann's reason without its "[json.exception...] parse error at line L, column C: " prefix.
std::string Reason(const std::string& what) {
    const size_t column = what.find("column ");
    if (column == std::string::npos) return what;
    const size_t colon = what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

LevelFileReader::LevelFileReader(std::string label, std::vector<std::string>& errors)
    : label_(std::move(label)), errors_(errors) {}

void LevelFileReader::Problem(std::string_view field, std::string_view expected, std::string_view found) {
    // Counts before it decides, so problems past the limit are still tallied for Finish although
    // no line is built for them. `field`, `expected` and `found` are written as they come; text
    // taken from the file must be escaped by the caller.
    if (problems_++ >= kMaxProblemsPerFile) return;
    std::string line = label_;
    line += ": ";
    line += field.empty() ? std::string_view("top level") : field;
    line += ": expected ";
    line += expected;
    line += ", found ";
    line += found;
    errors_.push_back(std::move(line));
}

void LevelFileReader::Finish() {
    // With a limit of 100 and 103 problems, the list holds 100 lines and this adds one that says 3
    // more. Calling it twice would add that line twice.
    if (problems_ <= kMaxProblemsPerFile) return;
    errors_.push_back(label_ + ": more: expected at most " + std::to_string(kMaxProblemsPerFile) +
                      " problems listed, found at least " + std::to_string(problems_ - kMaxProblemsPerFile) +
                      " more");
}

bool LevelFileReader::Parse(std::string_view text, json& root) {
    DocumentBuilder builder(root);
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    // Duplicates are listed whether or not the parse succeeded, but they do not make it fail:
    // Parse can return true with problems recorded, and the tree then holds the last value given.
    for (const std::string& path : builder.duplicates) Problem(path, "each field once", "it more than once");
    if (ok) return true;
    // Has to be tested before the parse error fields, which are still at their initial values when
    // Open stopped the parser.
    if (builder.tooDeep) {
        Problem(*builder.tooDeep,
                "at most " + std::to_string(DocumentBuilder::kMaxDepth) + " levels of nesting", "deeper");
        // Drops the half-built tree, so a caller never sees part of a refused document. The
        // failure path below does the same.
        root = json();
        return false;
    }
    // Line and column of the last character read, counted as the parser counts them.
    const size_t end = std::min(builder.errorPosition, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i + 1 < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // A number beyond what a double holds reads as infinite: JSON has no such value. Its place is
    // where the number starts.
    if (builder.errorId == 406) {
        const size_t column = end - lineStart;
        // The position is at the number's last character, so its length is taken off. In {"a":
        // 1e999} the column is 11 and the token has 5 characters: 11 - 5 + 1 = 7, where the 1
        // stands. The other branch avoids wrapping below zero.
        const size_t start = column > builder.errorToken.size() ? column - builder.errorToken.size() + 1 : 1;
        Problem(builder.errorField, "a finite number",
                Escaped(Shorten(builder.errorToken, kMaxShownChars)) + " (line " + std::to_string(line) +
                    ", column " + std::to_string(start) + ")");
    } else {
        std::string reason = Reason(builder.errorText);
        // The parser quotes the whole token it was reading, which for an unclosed string can be
        // very long. The message is cut there and the token put back shortened.
        const size_t lastRead = reason.find("; last read: ");
        if (lastRead != std::string::npos)
            reason = reason.substr(0, lastRead) + "; last read: '" +
                     Shorten(builder.errorToken, kMaxShownChars) + "'";
        Problem("line " + std::to_string(line) + ", column " + std::to_string(end - lineStart), "valid JSON",
                Escaped(reason));
    }
    root = json();
    return false;
}

bool LevelFileReader::VersionedObject(std::string_view text, std::string_view expectedObject, int version,
                                      json& root) {
    bool readable = Parse(text, root);
    if (readable && !root.is_object()) {
        Problem("", expectedObject, Describe(root));
        readable = false;
    }
    const std::string versions = std::to_string(version) + " (the format this build reads)";
    // A missing "format" is reported by Field but leaves `readable` true, so the caller can go on
    // and list the other problems. A wrong one ends the reading, as the fields may mean something
    // else. 1.0 is refused too, being a float to the parser.
    if (readable)
        if (const json* format = Field(root, "", "format", true, versions))
            if (!format->is_number_integer() || format->get<long long>() != version) {
                Problem("format", versions, Describe(*format));
                readable = false;
            }
    // On failure the closing count is written here, as there is nothing more to read. On success
    // the caller still has checks to make and must call Finish after them.
    if (!readable) Finish();
    return readable;
}

std::string LevelFileReader::Join(const std::string& path, std::string_view key) {
    if (path.empty()) return std::string(key);
    std::string out = path;
    out += '.';
    out += key;
    return out;
}

std::string LevelFileReader::Index(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

std::string LevelFileReader::Describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return v.dump();
        case json::value_t::number_float:
            return json(v.get<double>()).dump();
        case json::value_t::string:
            // dump() adds the quotes and throws on broken UTF-8, so it matters that Shorten cuts
            // between code points.
            return Escaped(json(Shorten(v.get_ref<const std::string&>(), kMaxShownChars)).dump());
        case json::value_t::array: {
            // Short lists of plain values are shown; never a whole nested document.
            bool plain = v.size() <= 6;
            // An array with a nested array or object is only counted, so the recursion below goes
            // one level deep at most. [1, 2] is shown as it is; seven numbers become "an array of
            // 7 items".
            for (const json& item : v) plain = plain && !item.is_structured();
            if (!plain) return "an array of " + std::to_string(v.size()) + " items";
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Describe(v[i]);
            return out + "]";
        }
        case json::value_t::object:
            return "an object";
        default:
            return "an unreadable value";
    }
}

bool LevelFileReader::Object(const json& value, const std::string& path,
                             std::initializer_list<std::string_view> known) {
    if (!value.is_object()) {
        Problem(path, "an object", Describe(value));
        return false;
    }
    // Unknown fields are reported one by one but do not change the result: true means only that
    // the value is an object whose fields can be read.
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool isKnown = false;
        for (std::string_view k : known) isKnown = isKnown || k == it.key();
        if (isKnown) continue;
        std::string list;
        for (std::string_view k : known) {
            if (!list.empty()) list += ", ";
            list += k;
        }
        Problem(Join(path, Escaped(Shorten(it.key(), kMaxShownChars))), "one of the fields " + list,
                "an unknown field");
    }
    return true;
}

// Returns a pointer into `obj`, valid only while that document is alive and unchanged. Null means
// the field is absent, which is a problem only when it is required.
const json* LevelFileReader::Field(const json& obj, const std::string& path, std::string_view key,
                                   bool required, std::string_view expected) {
    const auto it = obj.find(key);
    if (it != obj.end()) return &*it;
    if (required) Problem(Join(path, key), expected, "nothing");
    return nullptr;
}

// The text follows the shape of the range: 1 to 1 gives "1", 0 to the largest int gives "an
// integer >= 0", and 0 to 5 gives "an integer from 0 to 5".
static std::string IntExpectation(long long min, long long max) {
    if (min == max) return std::to_string(min);
    if (min <= std::numeric_limits<int>::min() && max >= std::numeric_limits<int>::max()) return "an integer";
    if (max >= std::numeric_limits<int>::max()) return "an integer >= " + std::to_string(min);
    return "an integer from " + std::to_string(min) + " to " + std::to_string(max);
}

static std::string NumberExpectation(float min, float max) {
    auto text = [](float v) {
        // Whole limits print without decimals, and the 1e9 bound keeps the cast within range.
        // Others use %g, whose six digits show 0.1f as 0.1 rather than 0.100000001.
        if (v == std::floor(v) && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return std::string(buf);
    };
    return "a number from " + text(min) + " to " + text(max);
}

bool LevelFileReader::IntValue(const json& v, const std::string& path, long long min, long long max,
                               int& out) {
    // Narrowing the range to that of int is what makes the final cast lossless, whatever limits
    // the caller passes.
    max = std::min<long long>(max, std::numeric_limits<int>::max());
    min = std::max<long long>(min, std::numeric_limits<int>::min());
    bool inRange = false;
    long long n = 0;
    // Must come before the signed test, which is true for unsigned values as well. Converted
    // directly, 18446744073709551615 would become -1 and pass a range of -1 to 10; compared while
    // unsigned, it fails.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        inRange = u <= static_cast<std::uint64_t>(max);
        n = static_cast<long long>(std::min<std::uint64_t>(u, static_cast<std::uint64_t>(max)));
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
        inRange = true;
    }
    // Floats, 3.0 included, and values that are not numbers reach this with inRange still false
    // and are refused.
    if (!inRange || n < min || n > max) {
        Problem(path, IntExpectation(min, max), Describe(v));
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool LevelFileReader::NumberValue(const json& v, const std::string& path, float min, float max, float& out) {
    // Compared as the float the game keeps, so 0.1 in a file meets a lower limit of 0.1f; NaN (not
    // a number at all) fails every comparison.
    const double d = v.is_number() ? v.get<double>() : std::numeric_limits<double>::quiet_NaN();
    // The size is checked first because casting a double beyond float's range is undefined. 1e39
    // becomes NaN here and is then refused below.
    const float f = std::fabs(d) <= std::numeric_limits<float>::max()
                        ? static_cast<float>(d)
                        : std::numeric_limits<float>::quiet_NaN();
    // Written as a negated "inside the range" because NaN makes both comparisons false. A test for
    // f < min or f > max would let NaN through.
    if (!(f >= min && f <= max)) {
        Problem(path, NumberExpectation(min, max), Describe(v));
        return false;
    }
    out = f;
    return true;
}

bool LevelFileReader::ColourValue(const json& v, const std::string& path, Color& out) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bool ok = v.is_string();
    int channels[3] = {};
    if (ok) {
        const std::string& s = v.get_ref<const std::string&>();
        ok = s.size() == 7 && s[0] == '#';
        for (int i = 0; ok && i < 3; ++i) {
            // Pair i starts at character 1 + 2 * i, after the "#". For "#ff8000" the pairs give 15
            // * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0. A bad digit ends the loop, and the
            // channels are then not used.
            const int hi = hex(s[1 + 2 * i]), lo = hex(s[2 + 2 * i]);
            ok = hi >= 0 && lo >= 0;
            channels[i] = hi * 16 + lo;
        }
    }
    if (!ok) {
        Problem(path, "a colour \"#rrggbb\"", Describe(v));
        return false;
    }
    out = Color::Rgb(channels[0], channels[1], channels[2]);
    return true;
}

// False covers both an absent optional field and a bad value; only the latter adds a problem. In
// both cases `out` keeps what it held, so a default set beforehand survives. The other getters by
// key work the same way.
bool LevelFileReader::Int(const json& obj, const std::string& path, std::string_view key, bool required,
                          long long min, long long max, int& out) {
    const json* v = Field(obj, path, key, required, IntExpectation(min, max));
    return v && IntValue(*v, Join(path, key), min, max, out);
}

bool LevelFileReader::Number(const json& obj, const std::string& path, std::string_view key, bool required,
                             float min, float max, float& out) {
    const json* v = Field(obj, path, key, required, NumberExpectation(min, max));
    return v && NumberValue(*v, Join(path, key), min, max, out);
}

bool LevelFileReader::Bool(const json& obj, const std::string& path, std::string_view key, bool required,
                           bool& out) {
    const json* v = Field(obj, path, key, required, "true or false");
    if (!v) return false;
    if (!v->is_boolean()) {
        Problem(Join(path, key), "true or false", Describe(*v));
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool LevelFileReader::String(const json& obj, const std::string& path, std::string_view key, bool required,
                             int maxChars, std::string& out) {
    const std::string expected = "a text of at most " + std::to_string(maxChars) + " characters";
    const json* v = Field(obj, path, key, required, expected);
    if (!v) return false;
    // The limit is in code points, not bytes, so accented letters cost no more than plain ones.
    // The type test must come first, as get_ref throws on a value that is not a string.
    if (!v->is_string() || CodePoints(v->get_ref<const std::string&>()) > static_cast<size_t>(maxChars)) {
        Problem(Join(path, key), expected, Describe(*v));
        return false;
    }
    // Stored in full and unescaped; only the copy quoted in a problem line is shortened and
    // escaped.
    out = v->get<std::string>();
    return true;
}

bool LevelFileReader::Vector(const json& obj, const std::string& path, std::string_view key, bool required,
                             Vector3& out) {
    const json* v = Field(obj, path, key, required, "three numbers [x, y, z]");
    return v && VectorValue(*v, Join(path, key), out);
}

bool LevelFileReader::VectorValue(const json& v, const std::string& path, Vector3& out) {
    if (!v.is_array() || v.size() != 3) {
        Problem(path, "three numbers [x, y, z]", Describe(v));
        return false;
    }
    float c[3] = {};
    bool ok = true;
    // NumberValue stands before `&& ok` so that it runs for all three items: with the order
    // swapped, a bad x would hide a bad y or z.
    for (size_t i = 0; i < 3; ++i)
        ok = NumberValue(v[i], Index(path, i), -kMaxCoordinate, kMaxCoordinate, c[i]) && ok;
    // Written only when all three are good, so a failed vector never leaves `out` half changed.
    if (ok) out = {c[0], c[1], c[2]};
    return ok;
}

bool LevelFileReader::Colour(const json& obj, const std::string& path, std::string_view key, bool required,
                             Color& out) {
    const json* v = Field(obj, path, key, required, "a colour \"#rrggbb\"");
    return v && ColourValue(*v, Join(path, key), out);
}

namespace {

// "1048576 bytes (1 MiB)".
std::string BytesText(std::uintmax_t bytes) {
    std::string text = std::to_string(bytes) + " bytes";
    // The suffix appears only for whole multiples: 2097152 gives "2097152 bytes (2 MiB)", while
    // 1572864 stays in bytes.
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) text += " (" + std::to_string(bytes >> 20) + " MiB)";
    return text;
}

}  // namespace

bool ReadDataFile(const std::filesystem::path& file, const std::string& label, std::string& text,
                  std::vector<std::string>& errors, std::uintmax_t maxBytes) {
    // Always returns false, so a case can report and fail in one statement. These lines go
    // straight to `errors` and do not count towards a reader's problem limit.
    auto problem = [&](const char* field, const std::string& expected, const std::string& found) {
        errors.push_back(label + ": " + field + ": expected " + expected + ", found " + found);
        return false;
    };
    const FileReadResult read = ReadFileBounded(file, maxBytes, text);
    switch (read.status) {
        case FileReadStatus::Ok:
            return true;
        case FileReadStatus::Missing:
        case FileReadStatus::Unreadable:
            return problem("file", "a readable file", std::strerror(read.error));
        case FileReadStatus::Folder:
            return problem("file", "a regular file", "a folder");
        case FileReadStatus::SpecialFile:
            return problem("file", "a regular file", "a special file");
        case FileReadStatus::TooLarge:
            return problem("size", "at most " + BytesText(maxBytes), std::to_string(read.size) + " bytes");
        case FileReadStatus::GrewTooLarge:
            return problem("size", "at most " + BytesText(maxBytes), "a file that grew past it while read");
    }
    // Reached only for a status with no case above; it fails without adding a line, so a new
    // status needs its own case.
    return false;
}

}  // namespace pulpline
