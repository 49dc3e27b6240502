/*
 * Runs a four-row flag table through the two functions that read it: UsageText, which prints the
 * rows as the usage message, and ApplyFlags, which parses arguments and calls the matching row's
 * handler to fill an Options. The handlers are small stand-alone functions, so the real program's
 * flags play no part. A second, generated table checks only where long usage lines are broken.
 */
#include "app/flag_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace pulpline {
namespace {

// A handler returns true when it took the flag. This one belongs to a row without a value, so it
// ignores the value argument.
bool Verbose(Options& o, std::string_view, const std::string&, std::string&) {
    o.verbose = true;
    return true;
}
bool Levels(Options& o, std::string_view, const std::string& v, std::string&) {
    o.levelsDir = v;
    return true;
}
// Refuses one chosen word, to show that a handler's own error text comes out of ApplyFlags
// unchanged.
bool Check(Options& o, std::string_view, const std::string& v, std::string& error) {
    if (v == "bad") {
        error = "no bad folders";
        return false;
    }
    o.checkLevels = true;
    o.checkLevelsDir = v;
    return true;
}

// A small table: a switch with an alias, two flags offered in one bracket, one a form must start with.
constexpr FlagRow kRows[] = {
    {"--verbose", "-v", FlagValue::None, "", FlagShown::Optional, FlagShown::Optional, false, Verbose},
    {"--levels", "", FlagValue::Required, "DIR", FlagShown::Optional, FlagShown::No, true, Levels},
    {"--other-levels", "", FlagValue::Required, "DIR", FlagShown::Optional, FlagShown::No, false, Levels},
    {"--check", "", FlagValue::Optional, "DIR", FlagShown::No, FlagShown::Required, false, Check},
};

// The expected text shows what the row fields do: the true in the --levels row joins it to the
// next row with " | " in one bracket, and --check stands unbracketed in the second form because it
// is Required there. An optional value gets its own bracket.
TEST(FlagTableTest, OneRowGivesAFlagItsParsingAndItsPlaceInTheUsageText) {
    EXPECT_EQ(UsageText(kRows),
              "usage: pulpline [--verbose] [--levels DIR | --other-levels DIR]\n"
              "       pulpline --check [DIR] [--verbose]");
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string levels, check, error;
    } cases[] = {
        {{"-v", "--levels", "a"}, true, "a", "", ""},
        {{"--check", "--verbose"}, true, "", "", ""},  // another flag is not the optional value
        {{"--check", "-v"}, true, "", "-v", ""},       // only a "--" word is taken for a flag
        {{"--check", "bad"}, false, "", "", "no bad folders"},
        {{"--levels"}, false, "", "", "--levels needs a value"},
        {{"--level", "a"}, false, "", "", "unknown flag \"--level\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Options o;
        std::string error;
        EXPECT_EQ(ApplyFlags(kRows, c.args, o, error), c.ok);
        EXPECT_EQ(error, c.error);
        // After a refusal only the error text is compared; the fields are checked for accepted
        // arguments.
        if (!c.ok) continue;
        EXPECT_EQ(o.levelsDir, c.levels);
        EXPECT_EQ(o.checkLevelsDir, c.check);
    }
}

// Two names fit on the first line and the third would pass kUsageWidth, so the break falls before
// a whole bracket, never inside one. The next line is indented 16 columns, the length of "usage:
// pulpline ", which puts its first bracket under the one above.
TEST(FlagTableTest, LongFormsBreakBeforeAnItemThatWouldPassTheWidth) {
    std::vector<FlagRow> rows;
    const std::string names[] = {"--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "--bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                                 "--cccccccccccccccccccccccccccccc", "--dddddddddddddddddddddddddddddd"};
    for (const std::string& name : names)
        rows.push_back({name, "", FlagValue::None, "", FlagShown::Optional, FlagShown::No, false, Verbose});
    const std::string text = UsageText(rows);
    const std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_LE(firstLine.size(), kUsageWidth);
    EXPECT_EQ(firstLine, "usage: pulpline [" + names[0] + "] [" + names[1] + "]");
    EXPECT_NE(text.find("\n                [" + names[2] + "] [" + names[3] + "]\n"), std::string::npos)
        << text;
}

}  // namespace
}  // namespace pulpline
