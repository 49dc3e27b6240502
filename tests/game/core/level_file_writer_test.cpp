// The level writer: every shipped file saved unchanged is the same bytes; what it writes reads back as
// the same level; numbers are the shortest that read back; a level the loader refuses is never saved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "game/core/level_file.h"
#include "game/core/level_file_writer.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// Each file goes through ParseLevel and then WriteLevel, and the result is compared as raw text.
// Key order, spacing and the final line break therefore count as much as the values: a shipped
// file laid out by hand in another way fails here even if it loads.
TEST(LevelFileWriterTest, EveryShippedLevelSavedUnchangedIsTheSameBytes) {
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(PULPLINE_ASSET_DIR) / "levels")) {
        if (e.path().extension() != ".json") continue;
        ++files;
        const std::string text = test::Slurp(e.path());
        LevelData level;
        std::vector<std::string> errors;
        ASSERT_TRUE(ParseLevel(text, e.path().filename().string(), level, errors)) << errors.front();
        EXPECT_EQ(WriteLevel(level), text) << e.path();
    }
    // Without the count, an empty folder would skip the loop and pass. Adding or removing a
    // shipped level means changing this number.
    EXPECT_EQ(files, 30);
}

TEST(LevelFileWriterTest, NumbersAreTheShortestThatReadBack) {
    // Each text has just enough digits to give the same float again. A third needs eight:
    // 0.3333333 would read back as a neighbouring float, while 0.33333334 lands on the right one.
    // Negative zero loses its sign.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {4.0f, "4"},
        {-4.6f, "-4.6"},
        {15.16f, "15.16"},
        {0.6f, "0.6"},
        {1.45f, "1.45"},
        {1000000.0f, "1000000"},
        {0.1f, "0.1"},
        {123456.7f, "123456.7"},
        {1.0f / 3.0f, "0.33333334"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(LevelNumber(value), text) << value;
    // Too small for nine decimals: still a number that reads back exactly.
    for (float v : {1e-12f, -3.5e-10f, std::numeric_limits<float>::min()})
        EXPECT_EQ(static_cast<float>(std::strtod(LevelNumber(v).c_str(), nullptr)), v) << LevelNumber(v);
}

// Fills the optional parts of a level as well as the plain ones. The tests below need it to pass
// the loader's rules, so positions changed here must still keep the elements far enough apart.
LevelData FullLevel() {
    LevelData l;
    l.id = 3;
    // The quote and the backslash must be escaped in JSON, and the last letter is two UTF-8 bytes.
    // It stands at the end because a hex escape swallows any hex digit that follows it.
    l.name = "Quote \" and \\ and caf\xc3\xa9";
    l.gift = true;
    l.giftId = 2;
    l.endDelay = 2.25f;
    l.theme = 1;
    l.maxRopeLength = 33.3f;
    l.light = 1.2f;
    l.cameraPosition = {0, 16.71f, -11.01f};
    l.cameraRotation = {60, 0, 0};
    l.cameraFov = 55;
    l.playerPosition = {0, 0, -4.6f};
    l.bounds = {-4.5f, 4.5f, 0, 0, -6, 6.5f};
    l.spool = {0, 0, -6.6f};
    l.fireworks = {{{-3, 0, 5}, {-90, 0, 0}}};
    // The gift has its own rotation and scale, the kiwi neither, so one list shows both the
    // written and the left-out form. The kiwi is last, which the layout check below relies on.
    l.fruits = {{FruitType::Gift, {2.3f, 0, 4}, {0, 45, 0}, 1.6f},
                {FruitType::Kiwi, {-2.5f, 0, 0}, {}, 1.0f}};
    ObstaclePlacementData bomb;
    bomb.type = ObstacleType::Bomb;
    bomb.position = {-3, 0, -2.5f};
    bomb.route = {{3, 0, -2.5f}};
    bomb.routeSpeed = 1.2f;
    l.obstacles = {bomb};
    TutorialData t;
    t.path = {{0, 0, -3}, {0, 0, -2}};
    TutorialArrowData first;
    first.type = TutorialArrowKind::Rotate;
    first.position = {-2.5f, 0, 0};
    // Only the first arrow gets a trigger, so the optional part is covered both present and
    // absent.
    first.trigger = TutorialTriggerData{{-1, 0, 0}, {1, 1, 1}};
    TutorialArrowData last;
    last.position = {0, 0, 3};
    last.rotation = {0, 180, 0};
    last.scale = 1.3f;
    t.arrows = {first, last};
    l.tutorial = t;
    return l;
}

TEST(LevelFileWriterTest, WhatItWritesReadsBackAsTheSameLevel) {
    const LevelData level = FullLevel();
    const std::string text = WriteLevel(level);
    LevelData back;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseLevel(text, "full.json", back, errors)) << text << errors.front();
    EXPECT_EQ(back.name, level.name);
    EXPECT_EQ(back.giftId, 2);
    EXPECT_FLOAT_EQ(back.endDelay, 2.25f);
    // Exact comparison is right for these floats, since the written text must give back the same
    // value.
    EXPECT_EQ(back.fruits[0].rotation.y, 45.0f);
    ASSERT_EQ(back.obstacles.size(), 1u);
    EXPECT_EQ(back.obstacles[0].routeSpeed, 1.2f);
    ASSERT_TRUE(back.tutorial);
    EXPECT_EQ(back.tutorial->path.size(), 2u);
    ASSERT_EQ(back.tutorial->arrows.size(), 2u);
    EXPECT_TRUE(back.tutorial->arrows[0].trigger);
    EXPECT_EQ(back.tutorial->arrows[1].scale, 1.3f);
    // Writing the level again compares everything the writer puts out. It cannot notice a field
    // the writer forgets, as both texts would lack it, which is why single fields are checked
    // above.
    EXPECT_EQ(WriteLevel(back), text);
    // Defaults are left out, the one-line layout holds.
    EXPECT_EQ(text.find("\"rotation\": [0, 0, 0]}"), std::string::npos) << text;
    // The brace is followed by the line break with no comma, as this is the last fruit.
    EXPECT_NE(text.find("    {\"type\": \"Kiwi\", \"position\": [-2.5, 0, 0]}\n"), std::string::npos) << text;
}

TEST(LevelFileWriterTest, SaveRefusesWhatTheLoaderRefusesAndLeavesTheFile) {
    const fs::path file = fs::temp_directory_path() / "pulpline_writer_save.json";
    LevelData level = FullLevel();
    std::vector<std::string> problems;
    // The save must succeed first: the refusal below is proved by this file still holding the same
    // bytes.
    ASSERT_TRUE(SaveLevelFile(file, level, problems)) << problems.front();
    const std::string saved = test::Slurp(file);
    EXPECT_EQ(saved, WriteLevel(level));

    // The kiwi moved onto the gift: the overlap rule's line, the file as it was.
    level.fruits[1].position = level.fruits[0].position;
    EXPECT_FALSE(SaveLevelFile(file, level, problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("fruits[1].position: expected at least"), std::string::npos)
        << problems.front();
    EXPECT_EQ(test::Slurp(file), saved);

    // An unwritable place: a problem, nothing written.
    problems.clear();
    // The level is rebuilt because the overlapping kiwi would be refused before the missing folder
    // came into play.
    level = FullLevel();
    EXPECT_FALSE(
        SaveLevelFile(fs::temp_directory_path() / "pulpline_no_such_folder" / "x.json", level, problems));
    // The list was cleared above, so the single entry comes from this call.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("save: expected the level written"), std::string::npos) << problems[0];
    fs::remove(file);
}

}  // namespace
}  // namespace pulpline
