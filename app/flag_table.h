// The command line as one table: each row is a flag, how it takes its value, how the usage text shows
// it and what it sets. The same rows drive the parsing and the usage text, so a new flag is one row.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pulpline {

struct Options;

enum class FlagValue {
    None,      // a switch
    Required,  // the next word, whatever it is
    Optional,  // the next word, unless it is another flag
};

// Where a flag appears in the usage text: in the form that plays the game, in the form that checks a
// level set, or in neither.
enum class FlagShown { No, Optional, Required };

struct FlagRow {
    std::string_view name;   // "--seconds"
    std::string_view alias;  // another spelling that the usage text does not show ("-h"); may be empty
    FlagValue value = FlagValue::None;
    std::string_view valueName;  // what the usage text calls the value ("S")
    FlagShown inPlay = FlagShown::Optional;
    FlagShown inCheck = FlagShown::No;
    bool orNext = false;  // the usage text offers this flag or the next one in one bracket
    // Takes the flag's value (empty for a switch, or an optional value not given); false with `error`
    // set refuses it. `flag` is the spelling on the command line.
    bool (*apply)(Options& o, std::string_view flag, const std::string& value, std::string& error) = nullptr;
};

// Applies every flag of args through its row; false with `error` set at the first that is refused.
bool ApplyFlags(std::span<const FlagRow> rows, const std::vector<std::string>& args, Options& o,
                std::string& error);

// Both forms of the usage text, each wrapped at kUsageWidth columns.
std::string UsageText(std::span<const FlagRow> rows);
inline constexpr size_t kUsageWidth = 96;

}  // namespace pulpline
