// The themes file: colours read from "#rrggbb", optional looks left empty when absent, and the
// file refused, with its lines, for a missing theme 0, a duplicate id, a bad colour or field.
#include "game/core/theme_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pulpline {
namespace {

using nlohmann::json;

// Each test starts from one valid document of two themes, sends its text through ParseThemes and
// compares the themes or error lines that come back. A shared helper makes the calls on
// well-formed JSON and holds each of them to one contract: success exactly when no error was
// reported, and no themes left behind on failure. Refusals run from a table whose entries each
// edit their own copy of the document. The last check bypasses the helper, since text that is not
// JSON cannot come from a json value.
const char* const kFile = "assets/themes.json";

// The first theme has only the required fields and the second has each optional one too, so a
// single parse shows both sides. The second has id 2 at index 1, which lets a lookup by id be told
// from one by index. The hex digits mix upper and lower case.
json BaseThemes() {
    return json::parse(R"({ "format": 1, "themes": [
      { "id": 0, "name": "Peach", "floor": ["#f6e0d8", "#F1CFC6"], "rope": "#3d7bd9" },
      { "id": 2, "name": "Winter", "floor": ["#e8f0f8", "#dbe6f2"], "rope": "#d9433d", "tension": "#FF50ff",
        "background": "#cfe3f5", "light": "#fff4e0",
        "decorations": { "strip": ["#ffffff", "#a0c4e8"], "tree": true, "mat": "#FFEEDD" } } ] })");
}

// Without a themes argument the result goes to a local vector and only the errors matter. The
// checks here are EXPECT, because gtest's ASSERT macros cannot be used in a function that returns
// a value.
std::vector<std::string> Parse(const json& doc, std::vector<ThemeData>* themes = nullptr) {
    std::vector<ThemeData> scratch;
    std::vector<std::string> errors;
    std::vector<ThemeData>& out = themes ? *themes : scratch;
    const bool ok = ParseThemes(doc.dump(), kFile, out, errors);
    EXPECT_EQ(ok, errors.empty());
    // Callers pass an empty vector, so this catches themes read before the fault was met and then
    // left in the output.
    if (!ok) {
        EXPECT_TRUE(out.empty());
    }
    return errors;
}

TEST(ThemeFileTest, ColoursAndOptionalLooksRead) {
    std::vector<ThemeData> themes;
    ASSERT_EQ(Parse(BaseThemes(), &themes), std::vector<std::string>{});
    // Fatal, since the lines below index both themes.
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes[0].id, 0);
    EXPECT_EQ(themes[0].name, "Peach");
    EXPECT_EQ(themes[0].floor[0], Color::Rgb(0xf6, 0xe0, 0xd8));
    EXPECT_EQ(themes[0].floor[1], Color::Rgb(0xf1, 0xcf, 0xc6));
    EXPECT_EQ(themes[0].rope, Color::Rgb(0x3d, 0x7b, 0xd9));
    EXPECT_FALSE(themes[0].tension.has_value());
    // Fatal, because reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(themes[1].tension.has_value());
    EXPECT_EQ(*themes[1].tension, Color::Rgb(0xff, 0x50, 0xff));
    EXPECT_FALSE(themes[0].background.has_value());
    EXPECT_FALSE(themes[0].light.has_value());
    ASSERT_TRUE(themes[1].background.has_value());
    EXPECT_EQ(*themes[1].background, Color::Rgb(0xcf, 0xe3, 0xf5));
    EXPECT_EQ(*themes[1].light, Color::Rgb(0xff, 0xf4, 0xe0));
    // Decorations: none unless named.
    EXPECT_FALSE(themes[0].decorations.strip.has_value());
    EXPECT_FALSE(themes[0].decorations.tree);
    EXPECT_FALSE(themes[0].decorations.mat.has_value());
    ASSERT_TRUE(themes[1].decorations.strip.has_value());
    EXPECT_EQ((*themes[1].decorations.strip)[1], Color::Rgb(0xa0, 0xc4, 0xe8));
    EXPECT_TRUE(themes[1].decorations.tree);
    EXPECT_EQ(*themes[1].decorations.mat, Color::Rgb(0xff, 0xee, 0xdd));

    // An id no theme has falls back to theme 0.
    EXPECT_EQ(FindTheme(themes, 2), &themes[1]);
    // The addresses are compared: the result points into the caller's vector, so it holds only as
    // long as that vector is not changed.
    EXPECT_EQ(FindTheme(themes, 7), &themes[0]);
    // With no themes there is no fallback either, and the result is null.
    EXPECT_EQ(FindTheme({}, 0), nullptr);
}

TEST(ThemeFileTest, BadThemesAreRefusedWithTheirLines) {
    // An edit changes the document in place; lines holds the messages without the file name, which
    // the loop below puts in front.
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"NoThemeZero",
         [](json& t) { t["themes"][0]["id"] = 1; },
         {"themes: expected a theme of id 0 (the fallback), found none"}},
        {"DuplicateId",
         [](json& t) { t["themes"][1]["id"] = 0; },
         {"themes[1].id: expected an id no other theme has, found 0, as in themes[0]"}},
        {"BadColour",
         [](json& t) { t["themes"][0]["rope"] = "blue"; },
         {"themes[0].rope: expected a colour \"#rrggbb\", found \"blue\""}},
        {"ShortColour",
         [](json& t) { t["themes"][1]["floor"][1] = "#fff"; },
         {"themes[1].floor[1]: expected a colour \"#rrggbb\", found \"#fff\""}},
        {"OneFloorColour",
         [](json& t) { t["themes"][0]["floor"] = {"#ffffff"}; },
         {"themes[0].floor: expected two colours [\"#rrggbb\", \"#rrggbb\"], found [\"#ffffff\"]"}},
        {"MissingRope",
         [](json& t) { t["themes"][0].erase("rope"); },
         {"themes[0].rope: expected a colour \"#rrggbb\", found nothing"}},
        {"UnknownField",
         [](json& t) { t["themes"][0]["fog"] = true; },
         {"themes[0].fog: expected one of the fields id, name, floor, rope, tension, background, light, "
          "decorations, found an unknown field"}},
        {"BadTension",
         [](json& t) {
             // nlohmann::json turns this braced list into the array [1, 0, 1], as its items are
             // not pairs that start with a string.
             t["themes"][1]["tension"] = {1, 0, 1};
         },
         {"themes[1].tension: expected a colour \"#rrggbb\", found [1, 0, 1]"}},
        {"UnknownDecoration",
         [](json& t) { t["themes"][1]["decorations"]["snow"] = true; },
         {"themes[1].decorations.snow: expected one of the fields strip, tree, mat, found an unknown field"}},
        {"DecorationsNotAnObject",
         [](json& t) { t["themes"][0]["decorations"] = "tree"; },
         {"themes[0].decorations: expected an object, found \"tree\""}},
        {"BadDecorationValues",
         [](json& t) {
             // Here each item is a pair starting with a string, so the list becomes an object. Its
             // keys are stored sorted (mat, strip, tree), yet the lines are expected as strip,
             // tree, mat: errors follow the parser's field order, and one bad field does not hide
             // the next.
             t["themes"][1]["decorations"] = {{"strip", {"#ffffff"}}, {"tree", 1}, {"mat", "white"}};
         },
         {"themes[1].decorations.strip: expected two colours [\"#rrggbb\", \"#rrggbb\"], found [\"#ffffff\"]",
          "themes[1].decorations.tree: expected true or false, found 1",
          "themes[1].decorations.mat: expected a colour \"#rrggbb\", found \"white\""}},
        {"NoThemes",
         [](json& t) { t["themes"] = json::array(); },
         {"themes: expected an array of at least one theme, found []"}},
        {"WrongFormatVersion",
         [](json& t) { t["format"] = 3; },
         {"format: expected 1 (the format this build reads), found 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no edit carries over into the next.
        json doc = BaseThemes();
        c.edit(doc);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(std::string(kFile) + ": " + line);
        // The whole list is compared, so an extra follow-on error or a changed order fails as
        // well.
        EXPECT_EQ(Parse(doc), expected);
    }
    std::vector<ThemeData> themes;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseThemes("{\"format\": 1,", kFile, themes, errors));
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the message free. Column 13 is the comma, the last character of the text.
    EXPECT_EQ(errors[0].rfind(std::string(kFile) + ": line 1, column 13: expected valid JSON", 0), 0u)
        << errors[0];
}

}  // namespace
}  // namespace pulpline
