/*
 * Turns an input recording into text and back, and builds one up frame by frame. Add packs equal
 * neighbouring frames into runs, FormatInputRecord prints a header, the runs and a closing "end",
 * and ParseInputRecord reads the same layout strictly from top to bottom. The helpers each check
 * one word in full and write their result only once it is accepted. The parser keeps the frame
 * total declared in the header and holds the runs to it, so a shortened or altered file is refused
 * instead of being read as a shorter run.
 */
#include "backend/headless/input_record.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log/escaped.h"

namespace pulpline {

namespace {

constexpr const char* kMagic = "pulpline-input";
// Indexed by the value of PointerWord both when reading and when writing, so the order here must
// stay that of the enum.
constexpr const char* kPointerWords[] = {"up", "down", "tap", "repress"};

// The words of one line, split on spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into the caller's text and stay valid only as long as it does. Runs of
    // blanks give no empty words, and a blank line gives an empty list.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool Integer(std::string_view s, long long lo, long long hi, long long& out) {
    // Twenty characters hold a minus sign and the 19 digits of the largest 64-bit value.
    // from_chars takes no leading blank or plus sign, and the check on `end` refuses leftovers
    // such as "12x".
    if (s.empty() || s.size() > 20) return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool Hex(std::string_view s, size_t maxDigits, uint64_t& out) {
    // With 8 digits at most the value fits 32 bits, with 16 it fits 64, so the caller's limit also
    // rules out overflow. A "0x" prefix is refused, because parsing stops at the x.
    if (s.empty() || s.size() > maxDigits) return false;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool Coordinate(std::string_view s, float& out) {
    // strtof needs a terminated string, which a view does not promise, so the word is copied. The
    // 40 character limit leaves room for the terminator in the 48 byte buffer.
    if (s.empty() || s.size() > 40) return false;
    char buf[48];
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = '\0';
    // Plain decimals only: no hex floats, infinities or NaNs.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    const float v = std::strtof(buf, &end);
    // Words made of allowed characters can still be no number: "1-2" stops at the minus sign and
    // fails the first test. "1e99" overflows to infinity and fails the second.
    if (end != buf + s.size() || !std::isfinite(v) || std::fabs(v) > kMaxRecordCoordinate) return false;
    out = v;
    return true;
}

// The file's own text in an error: cut short, and every byte but printable ASCII as \xhh, so a
// recording can neither drive the terminal nor flood it.
std::string Number(float v) {
    char buf[32];
    // Nine significant digits are enough for any finite float to read back as the same value: 0.1f
    // is written as 0.100000001. An exponent may appear for small values, which Coordinate
    // accepts.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

}  // namespace

// Only the latest run can grow, so play order is kept. Three frames of "up 540 520" and then one
// of "down 540 520" leave two runs, of 3 frames and 1, and raise the frame count by 4.
void InputRecord::Add(PointerWord pointer, float x, float y, uint32_t keys) {
    ++frames;
    if (!runs.empty()) {
        InputRecordRun& last = runs.back();
        if (last.pointer == pointer && last.x == x && last.y == y && last.keys == keys) {
            ++last.frames;
            return;
        }
    }
    runs.push_back({1, pointer, x, y, keys});
}

bool ParseInputRecord(std::string_view text, InputRecord& out, std::string& error) {
    // The result is reset first and filled while reading, so after a failure it may hold part of a
    // recording. Callers must not use it unless the return value is true.
    out = InputRecord{};
    int number = 0;
    size_t at = 0;
    bool unterminated = false;  // the line just read had no end: the file stops inside it
    // The next line, without its end; false at the end of the text.
    auto next = [&](std::string_view& line) {
        // A final newline leaves `at` equal to the text's size, so it does not produce an extra
        // empty line.
        if (at >= text.size()) return false;
        const size_t nl = text.find('\n', at);
        unterminated = nl == std::string_view::npos;
        line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        // Files with CRLF line ends read the same as those with plain newlines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        return true;
    };
    auto fail = [&](const std::string& what) {
        // A line without a newline was probably cut off, so a complaint about its content would
        // mislead; the early end is reported in its place.
        error = unterminated ? "the recording ends early, inside line " + std::to_string(number)
                             : "line " + std::to_string(number) + ": " + what;
        return false;
    };

    std::string_view line;
    if (!next(line)) {
        error = "an empty file, not an input recording";
        return false;
    }
    std::vector<std::string_view> w = Words(line);
    if (w.size() != 2 || w[0] != kMagic)
        return fail("expected \"pulpline-input " + std::to_string(kInputRecordVersion) +
                    "\", the first line of a recording");
    long long version = 0;
    if (!Integer(w[1], 0, 1000000, version)) return fail("expected a format version after pulpline-input");
    // Both accepted versions share the line layout below; the number is only kept in the result.
    if (version < kOldestInputRecordVersion || version > kInputRecordVersion)
        return fail("a recording in format version " + std::string(w[1]) + "; this build reads versions " +
                    std::to_string(kOldestInputRecordVersion) + " to " + std::to_string(kInputRecordVersion));

    // The header, in this order.
    struct Field {
        const char* name;
        int values;
        const char* expected;
    };
    const Field fields[] = {{"level", 2, "level ID NUMBER (whole numbers, ID >= 0, NUMBER >= 1)"},
                            {"gift", 1, "gift COUNT (0 to 1000)"},
                            {"seed", 1, "seed N (a whole number >= 0)"},
                            {"screen", 2, "screen WIDTH HEIGHT (16 to 16384 pixels)"},
                            {"levels", 1, "levels DIGEST (16 hex digits)"},
                            {"frames", 1, "frames N (0 to 5184000, a day at 60 frames a second)"}};
    static_assert(kMaxRecordFrames == 5184000, "the frames line's message names the limit");
    for (const Field& f : fields) {
        // No new line was read here, so the message is built directly and names the last line that
        // was.
        if (!next(line)) {
            error = "the recording ends early: no \"" + std::string(f.name) + "\" line after line " +
                    std::to_string(number);
            return false;
        }
        w = Words(line);
        // The word count is checked before any value is looked at, so w[1], and w[2] for two-value
        // fields, exist below. "screen 1080" has two words where three are needed and is refused.
        if (w.empty() || w[0] != f.name || static_cast<int>(w.size()) != f.values + 1)
            return fail(std::string("expected ") + f.expected);
        long long a = 0, b = 0;
        uint64_t h = 0;
        bool ok = true;
        const std::string name = f.name;
        if (name == "level") {
            // Both upper limits fit an int, so the casts lose nothing. A refused value leaves its
            // variable at 0, and the check after the chain then ends the parse.
            ok = Integer(w[1], 0, 1000000000, a) && Integer(w[2], 1, 1000000000, b);
            out.levelId = static_cast<int>(a);
            out.levelNumber = static_cast<int>(b);
        } else if (name == "gift") {
            ok = Integer(w[1], 0, 1000, a);
            out.giftProgress = static_cast<int>(a);
        } else if (name == "seed") {
            ok = Integer(w[1], 0, INT64_MAX, a);
            out.seed = static_cast<uint64_t>(a);
        } else if (name == "screen") {
            ok = Integer(w[1], 16, 16384, a) && Integer(w[2], 16, 16384, b);
            out.screenWidth = static_cast<int>(a);
            out.screenHeight = static_cast<int>(b);
        } else if (name == "levels") {
            // Exactly 16 digits are required, leading zeros included, which is how
            // FormatInputRecord prints the digest; a digest missing a digit is thus noticed.
            ok = w[1].size() == 16 && Hex(w[1], 16, h);
            out.levelSet = h;
        } else {
            ok = Integer(w[1], 0, kMaxRecordFrames, a);
            out.frames = a;
        }
        if (!ok)
            return fail(std::string("expected ") + f.expected + ", found \"" + EscapedExcerpt(line) + "\"");
    }

    // The runs, then "end".
    const long long declared = out.frames;
    // Checked against the declared count after every run. As neither a single run nor the declared
    // count can exceed kMaxRecordFrames, the sum stays far from overflowing.
    long long total = 0;
    bool ended = false;
    while (next(line)) {
        w = Words(line);
        if (w.empty()) return fail("an empty line inside the recording");
        if (w[0] == "end") {
            if (w.size() != 1) return fail("expected \"end\" alone");
            ended = true;
            break;
        }
        InputRecordRun run;
        if (w.size() != 4 && w.size() != 5)
            return fail("expected \"FRAMES up|down|tap|repress X Y [KEYS]\" or \"end\"");
        if (!Integer(w[0], 1, kMaxRecordFrames, run.frames)) return fail("expected a frame count from 1");
        int word = -1;
        // The position of the matching word becomes the enum value: "tap" is found at index 2,
        // which is PointerWord::Tap.
        for (int k = 0; k < 4; ++k)
            if (w[1] == kPointerWords[k]) word = k;
        if (word < 0)
            return fail("expected up, down, tap or repress, found \"" + EscapedExcerpt(w[1]) + "\"");
        run.pointer = static_cast<PointerWord>(word);
        if (!Coordinate(w[2], run.x) || !Coordinate(w[3], run.y))
            return fail("expected the pointer's x and y in pixels (finite, within 1000000)");
        uint64_t keys = 0;
        // The keys are optional; without a fifth word the mask stays 0.
        if (w.size() == 5 && !Hex(w[4], 8, keys)) return fail("expected the keys held as up to 8 hex digits");
        run.keys = static_cast<uint32_t>(keys);
        total += run.frames;
        if (total > declared)
            return fail("the runs add up to more than the " + std::to_string(declared) + " frames declared");
        out.runs.push_back(run);
    }
    // This also catches a cut that leaves a readable line: "12 down 683 520" shortened to "12 down
    // 683 5" parses as a run, but no "end" follows it.
    if (!ended) {
        error = "the recording ends early, after line " + std::to_string(number) + ": " +
                std::to_string(total) + " of " + std::to_string(declared) + " frames and no \"end\" line";
        return false;
    }
    if (total != declared)
        return fail("the runs add up to " + std::to_string(total) + " frames; the header says " +
                    std::to_string(declared));
    // Blank lines are allowed after "end", though not between the runs.
    while (next(line))
        if (!Words(line).empty()) return fail("nothing may follow \"end\"");
    out.frames = total;
    // Keeping the version that was read means an older recording is written out again under its
    // own number.
    out.version = static_cast<int>(version);
    return true;
}

std::string FormatInputRecord(const InputRecord& r) {
    std::string s;
    char digest[24];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(r.levelSet));
    s += std::string(kMagic) + " " + std::to_string(r.version) + "\n";
    s += "level " + std::to_string(r.levelId) + " " + std::to_string(r.levelNumber) + "\n";
    s += "gift " + std::to_string(r.giftProgress) + "\n";
    s += "seed " + std::to_string(r.seed) + "\n";
    s += "screen " + std::to_string(r.screenWidth) + " " + std::to_string(r.screenHeight) + "\n";
    s += std::string("levels ") + digest + "\n";
    long long total = 0;
    // The declared count is summed from the runs and not taken from the record's own field, so the
    // header agrees with the lines below it. Runs of 240, 1 and 12 frames give "frames 253".
    for (const InputRecordRun& run : r.runs) total += run.frames;
    s += "frames " + std::to_string(total) + "\n";
    for (const InputRecordRun& run : r.runs) {
        s += std::to_string(run.frames) + " " + kPointerWords[static_cast<int>(run.pointer)] + " " +
             Number(run.x) + " " + Number(run.y);
        // A run without keys gets four words, which the parser reads back as a mask of 0.
        // Otherwise the mask follows in hex: bits 0 and 2 held give " 5".
        if (run.keys) {
            char keys[16];
            std::snprintf(keys, sizeof keys, " %x", run.keys);
            s += keys;
        }
        s += "\n";
    }
    s += "end\n";
    return s;
}

}  // namespace pulpline
