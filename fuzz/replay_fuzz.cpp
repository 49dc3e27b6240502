// Fuzzes the replay file reader (--replay). Whatever the bytes, ParseInputRecord either refuses them or
// takes a record, and says which by its result alone:
// - refused: one printable line of error (no control characters, well-formed UTF-8: the file's own
//   text is shown escaped), naming a line of the file ("line N: ...", N within the file) or saying
//   the file is empty or ends early;
// - taken: the error left as it was; a record whose numbers are within their documented ranges and
//   whose runs add up to its frames; written out, it reads back as the very same record (positions
//   to the bit), and writing that again gives the same text.
// The same bytes in a file (one input in 4), under a file name of the kind that once reached the
// terminal raw, read through the reader --replay uses give the same record, or the same refusal as one
// printable line naming the file escaped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/input_files.h"
#include "backend/headless/input_record.h"
#include "engine/log/escaped.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_files.h"
#include "tests/support/printable.h"

namespace {

using pulpline::InputRecord;
using pulpline::test::Printable;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(const InputRecord& a, const InputRecord& b) {
    bool same = a.version == b.version && a.levelId == b.levelId && a.levelNumber == b.levelNumber &&
                a.giftProgress == b.giftProgress && a.seed == b.seed && a.screenWidth == b.screenWidth &&
                a.screenHeight == b.screenHeight && a.levelSet == b.levelSet && a.frames == b.frames &&
                a.runs.size() == b.runs.size();
    for (size_t i = 0; same && i < a.runs.size(); ++i)
        same = a.runs[i].frames == b.runs[i].frames && a.runs[i].pointer == b.runs[i].pointer &&
               SameBits(a.runs[i].x, b.runs[i].x) && SameBits(a.runs[i].y, b.runs[i].y) &&
               a.runs[i].keys == b.runs[i].keys;
    return same;
}

// The recording written to a file and read as --replay reads it: what the parser gives, or its refusal.
void CheckFileReading(const std::string& text) {
    if (pulpline::fuzz::Fnv1a(text) % 4 != 0) return;
    InputRecord parsed;
    std::string parseError;
    const bool ok = pulpline::ParseInputRecord(text, parsed, parseError);
    const std::filesystem::path file =
        pulpline::fuzz::ScratchFolder("replay") / pulpline::fuzz::FuzzFileName(text, ".rec");
    pulpline::fuzz::WriteOnly(file, text);
    InputRecord read;
    std::string error;
    const bool readOk = pulpline::ReadInputRecordFile(file.string(), read, error);
    CHECK(readOk == ok);
    if (!readOk) {
        if (!Printable(error)) std::fprintf(stderr, "unprintable error: %s\n", error.c_str());
        CHECK(Printable(error));
        CHECK(error == "recording " + pulpline::Escaped(file.string()) + ": " + parseError);
        return;
    }
    CHECK(Same(read, parsed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckFileReading(text);
    InputRecord record;
    std::string error = "as it was";
    if (!pulpline::ParseInputRecord(text, record, error)) {
        if (!Printable(error)) std::fprintf(stderr, "unprintable error: %s\n", error.c_str());
        CHECK(!error.empty() && error != "as it was" && Printable(error));
        int line = 0;
        if (std::sscanf(error.c_str(), "line %d: ", &line) == 1) {
            long lines = 1;
            for (char c : text) lines += c == '\n';
            CHECK(line >= 1 && line <= lines);
        } else {
            CHECK(error.rfind("the recording ends early", 0) == 0 || error.rfind("an empty file", 0) == 0);
        }
        return 0;
    }
    CHECK(error == "as it was");
    CHECK(record.levelId >= 0 && record.levelNumber >= 1);
    CHECK(record.giftProgress >= 0 && record.giftProgress <= 1000);
    CHECK(record.screenWidth >= 16 && record.screenWidth <= 16384);
    CHECK(record.screenHeight >= 16 && record.screenHeight <= 16384);
    CHECK(record.frames >= 0 && record.frames <= pulpline::kMaxRecordFrames);
    long long total = 0;
    for (const pulpline::InputRecordRun& run : record.runs) {
        CHECK(run.frames >= 1);
        CHECK(run.pointer <= pulpline::PointerWord::Repress);
        CHECK(std::abs(run.x) <= pulpline::kMaxRecordCoordinate &&
              std::abs(run.y) <= pulpline::kMaxRecordCoordinate);
        total += run.frames;
    }
    CHECK(total == record.frames);

    // Written out and read again: the same record, and the same text once more.
    const std::string written = pulpline::FormatInputRecord(record);
    InputRecord again;
    std::string againError;
    const bool retaken = pulpline::ParseInputRecord(written, again, againError);
    if (!retaken) std::fprintf(stderr, "written back: %s\n", againError.c_str());
    CHECK(retaken);
    CHECK(Same(record, again));
    CHECK(pulpline::FormatInputRecord(again) == written);
    return 0;
}
