// Fuzzes the preferences file: whatever bytes are in prefs.json, the store either refuses them (a
// warning, an empty store, the bytes kept aside unchanged) or takes exactly the JSON object of integers
// they hold, and what it then saves reloads to the same values. A second reading of the same bytes,
// through the full JSON reader, says which of the two it must be. The data folder is named as the
// names that once reached the terminal raw (fuzz/fuzz_files.h), and every warning is one printable line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_files.h"
#include "tests/support/printable.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;

// What the file must be read as: the object's values, or nullopt when it must be refused.
std::optional<Values> Expected(const std::string& text) {
    if (text.size() > pulpline::Prefs::kMaxFileBytes) return std::nullopt;
    if (text.find('\0') != std::string::npos) return std::nullopt;  // the reader would stop there
    // Every value the object holds must be an int, a key's earlier ones too: the store reads the file
    // as it goes and refuses it at the first value that is not, even one a repeated key replaces.
    bool allInts = true;
    auto isInt = [](const nlohmann::json& v) {
        if (v.is_number_unsigned())
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        if (!v.is_number_integer()) return false;
        const auto i = v.get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    };
    const nlohmann::json doc = nlohmann::json::parse(
        text,
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            if (depth >= 1 && (event == Event::object_start || event == Event::array_start)) allInts = false;
            if (depth == 1 && event == Event::value && !isInt(parsed)) allInts = false;
            return true;
        },
        false);
    if (doc.is_discarded() || !doc.is_object() || !allInts) return std::nullopt;
    Values values;
    for (auto& [key, value] : doc.items()) values[key] = value.get<int>();  // each one checked above
    return values;
}

bool ValidUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every warning one printable line, the folder's name and the key escaped in it.
void CheckPrintable(const pulpline::LogCapture& log) {
    for (const pulpline::LogLine& line : log.lines()) {
        if (!pulpline::test::Printable(line.text))
            std::fprintf(stderr, "unprintable: %s\n", line.text.c_str());
        CHECK(pulpline::test::Printable(line.text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // tmpfs when there is one: a sync costs nothing there, so the fuzzer runs at the parser's speed.
    const fs::path& scratch = pulpline::fuzz::ScratchFolder("prefs");
    for (auto& e : fs::directory_iterator(scratch)) fs::remove_all(e.path());
    const fs::path dir = scratch / pulpline::fuzz::FuzzFileName(text, ""), file = dir / "prefs.json",
                   aside = dir / "prefs.json.corrupt-1";
    fs::create_directory(dir);
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

    const std::optional<Values> expected = Expected(text);
    pulpline::LogCapture log;
    pulpline::Prefs prefs(file);
    if (!expected) {
        // Refused: an empty store, one warning, and the bytes kept aside exactly as they were.
        CHECK(log.Count(pulpline::LogLevel::Warning) == 1);
        CHECK(log.Contains("set aside as"));
        CHECK(prefs.values().empty());
        CHECK(!prefs.memoryOnly());
        CHECK(!fs::exists(file));
        CHECK(Read(aside) == text);
    } else {
        // Taken: exactly the object's values, and the file untouched by reading it.
        CHECK(log.lines().empty());
        CHECK(prefs.values() == *expected);
        CHECK(Read(file) == text);
    }
    CheckPrintable(log);

    // A change saves, and the saved file reloads to the same store.
    prefs.SetInt("fuzz", static_cast<int>(size));
    CHECK(prefs.lastSaveOk());
    Values after = expected.value_or(Values{});
    after["fuzz"] = static_cast<int>(size);
    CHECK(prefs.values() == after);
    {
        pulpline::LogCapture reload;
        CHECK(pulpline::Prefs(file).values() == after);
        CHECK(reload.lines().empty());
    }

    // The bytes as a key: stored and reloaded when they are UTF-8, refused with a warning otherwise.
    if (size <= 64) {
        log.Clear();
        prefs.SetInt(text, -7);
        if (ValidUtf8(text)) {
            after[text] = -7;
            CHECK(log.lines().empty());
        } else {
            CHECK(log.Count(pulpline::LogLevel::Warning) == 1);
        }
        CHECK(prefs.values() == after);
        CHECK(pulpline::Prefs(file).values() == after);
    }
    CheckPrintable(log);
    return 0;
}
