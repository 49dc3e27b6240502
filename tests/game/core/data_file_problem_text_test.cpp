// Problem lines of level and theme files show the file's own text (field names, values, the JSON the
// parser stopped at) escaped, so a newline or a terminal control sequence in a file can neither split
// a problem over two lines nor reach the terminal. Cases found by the level and themes fuzzers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/level_file.h"
#include "game/core/theme_file.h"
#include "support/printable.h"

namespace pulpline {
namespace {

using test::Printable;

struct Case {
    const char* what;
    std::string text;      // the file
    std::string expected;  // one of its lines starts with this
};

TEST(DataFileProblemTextTest, TheFilesOwnTextIsShownEscapedOnOneLine) {
    const std::string level = R"("format": 1, "id": 0, "theme": 0, "maxRopeLength": 10,
        "camera": {"position": [0, 15, -10], "rotation": [60, 0, 0], "fov": 55},
        "player": {"position": [0, 0, -4], "rotation": [0, 0, 0], "bounds": [-4, 4, 0, 0, -6, 6]},
        "spool": [0, 0, -6])";
    const std::vector<Case> cases = {
        {"a newline in an unknown field", "{" + level + R"(, "fruits": [], "na\nme": 1})",
         "levels/001.json: na\\nme: expected one of the fields"},
        {"a terminal colour code and a C1 control in a field name",
         "{" + level + R"(, "fruits": [], "\u001b[31mred\u009b": 1})",
         "levels/001.json: \\u001b[31mred\\u009b: expected one of the fields"},
        {"a NUL in a field given twice, in a nested object",
         "{" + level + R"(, "fruits": [{"type": "Kiwi", "position": [0, 0, 3], "\u0000": 1, "\u0000": 2}]})",
         "levels/001.json: fruits[0].\\u0000: expected each field once, found it more than once"},
        {"a control character in a value",
         "{" + level + R"(, "fruits": [{"type": "Kiwi\u0085", "position": [0, 0, 3]}]})",
         "levels/001.json: fruits[0].type: expected a fruit kind"},
        {"a byte that is not UTF-8 where the parser stops", "{" + level + ", \"fruits\": [], \"a\xff\": 1}",
         "levels/001.json: line 4, column"},
        {"a syntax error inside a field whose name holds a newline",
         "{" + level + R"(, "fruits": [], "x\ny": [1,)", "levels/001.json: line 4, column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelData data;
        std::vector<std::string> lines;
        EXPECT_FALSE(ParseLevel(c.text, "levels/001.json", data, lines));
        bool found = false;
        for (const std::string& line : lines) {
            EXPECT_TRUE(Printable(line)) << line;
            found = found || line.rfind(c.expected, 0) == 0;
        }
        EXPECT_TRUE(found) << c.expected;
    }
}

TEST(DataFileProblemTextTest, ThemeFieldNamesAreShownEscapedToo) {
    std::vector<ThemeData> themes;
    std::vector<std::string> lines;
    EXPECT_FALSE(ParseThemes(
        R"({"format": 1, "themes": [{"id": 0, "floor": ["#000000", "#ffffff"], "rope": "#123abc", "x\ny": 1}]})",
        "assets/themes.json", themes, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "assets/themes.json: themes[0].x\\ny: expected one of the fields id, name, floor, rope, "
              "tension, background, "
              "light, decorations, found an unknown field");
}

}  // namespace
}  // namespace pulpline
