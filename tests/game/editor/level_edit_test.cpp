// Editing a level as data: placing, moving onto another fruit (the overlap rule's line on the moved
// fruit, nothing saved), undo and redo, the grid, and a save only of what the loader takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/level_file.h"
#include "game/core/level_file_writer.h"
#include "game/editor/level_edit.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// Drives LevelEdit without a scene: a test loads a level from the asset folder, applies edits and
// reads back the level, the selection and the list of problems. An edit that breaks a rule still
// changes the level and is reported in the problems; it is the save that refuses it. Undo and redo
// then have to bring back both the values and the matching problems. Whole levels are compared
// through the text WriteLevel gives for them.
LevelData Shipped(const char* name) {
    const fs::path file = fs::path(PULPLINE_ASSET_DIR) / "levels" / name;
    LevelData level;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseLevel(test::Slurp(file), name, level, errors));
    return level;
}

PaletteEntry Entry(FruitType t) { return {EditSelection::Kind::Fruit, static_cast<int>(t)}; }

TEST(LevelEditTest, PaletteHoldsEveryKind) {
    const auto& palette = LevelEdit::Palette();
    ASSERT_EQ(palette.size(), static_cast<size_t>(kFruitTypeCount + kObstacleTypeCount));
    EXPECT_EQ(LevelEdit::PaletteName(palette.front()), "Banana");
    EXPECT_EQ(LevelEdit::PaletteName(palette.back()), "SpikeRotator");
}

TEST(LevelEditTest, AMoveOntoAnotherFruitIsShownOnItAndNeverSavedThenUndoneAndSaved) {
    const fs::path file = fs::temp_directory_path() / "pulpline_level_edit.json";
    // The second argument is where Save writes, here a temporary path, so the asset itself stays
    // as it is.
    LevelEdit edit(Shipped("002.json"), file);
    ASSERT_TRUE(edit.problems().empty());
    // A copy, not a reference, as placing a fruit may reallocate the vector it comes from.
    const Vector3 other = edit.level().fruits[0].position;

    // The level has two fruits, so the new one gets index 2 and is selected at once. The nearest
    // multiples of 0.25 to 2.13 and -2.9 are 2.25 and -3.0; both are exact as floats, so plain
    // equality works.
    edit.Place(Entry(FruitType::Kiwi), 2.13f, -2.9f);
    ASSERT_EQ(edit.selection(), (EditSelection{EditSelection::Kind::Fruit, 2}));
    EXPECT_EQ(edit.level().fruits[2].position.x, 2.25f);  // snapped to the grid
    EXPECT_EQ(edit.level().fruits[2].position.z, -3.0f);
    ASSERT_TRUE(edit.problems().empty()) << edit.problems().front();

    edit.MoveSelected(other.x, other.z);
    const std::vector<std::string> onIt = edit.ProblemsOf(*edit.selection());
    ASSERT_FALSE(onIt.empty());
    EXPECT_NE(onIt[0].find("fruits[2].position: expected at least"), std::string::npos) << onIt[0];
    std::vector<std::string> why;
    EXPECT_FALSE(edit.Save(why));
    EXPECT_FALSE(fs::exists(file));

    // One undo takes back the move alone: the placed fruit stays, at its snapped position.
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(edit.level().fruits[2].position.x, 2.25f);
    EXPECT_TRUE(edit.problems().empty());
    EXPECT_TRUE(edit.Redo());
    EXPECT_FALSE(edit.problems().empty());
    EXPECT_TRUE(edit.Undo());
    // The placing itself has not been written yet, so the level still counts as unsaved here.
    EXPECT_FALSE(edit.saved());
    ASSERT_TRUE(edit.Save(why)) << why.front();
    EXPECT_TRUE(edit.saved());
    EXPECT_EQ(test::Slurp(file), WriteLevel(edit.level()));
    fs::remove(file);
}

TEST(LevelEditTest, TurnScaleDeleteAndFieldsAreUndoSteps) {
    LevelEdit edit(Shipped("008.json"));
    const LevelData before = edit.level();
    ASSERT_FALSE(edit.level().obstacles.empty());
    const Vector3 at = edit.level().obstacles[0].position;
    edit.Select(edit.ElementAt(at.x, at.z));
    ASSERT_EQ(edit.selection(), (EditSelection{EditSelection::Kind::Obstacle, 0}));
    edit.TurnSelected(LevelEdit::kTurnStep);
    edit.ScaleSelected(LevelEdit::kScaleStep);
    edit.ScaleSelected(100.0f);  // held at the loader's limit
    EXPECT_EQ(edit.level().obstacles[0].scale, 5.0f);
    edit.DeleteSelected();
    EXPECT_EQ(edit.level().obstacles.size(), before.obstacles.size() - 1);
    // The selection must go with the element, or index 0 would now name whichever obstacle moved
    // up into its place.
    EXPECT_FALSE(edit.selection());
    edit.SetMaxRopeLength(200.0f);
    ASSERT_FALSE(edit.problems().empty());
    EXPECT_NE(edit.problems()[0].find("maxRopeLength: expected a number from 5 to 100"), std::string::npos);
    edit.SetName("Renamed");
    edit.SetGift(true);  // a gift level without its gift
    // The rope length of 200 is still in the level and still reported, so the gift problem is
    // looked for at the end of the list.
    EXPECT_NE(edit.problems().back().find("exactly one Gift"), std::string::npos) << edit.problems().back();
    // Undo returns false once no step is left, which ends the loop with the level as it was
    // loaded.
    while (edit.Undo()) {
    }
    EXPECT_EQ(WriteLevel(edit.level()), WriteLevel(before));
    EXPECT_TRUE(edit.saved());
}

TEST(LevelEditTest, ProblemsOfAnElementAreOnlyItsOwn) {
    LevelData level = Shipped("002.json");
    LevelEdit edit(level);
    edit.Select(EditSelection{EditSelection::Kind::Fruit, 1});
    edit.MoveSelected(100.0f, 0.0f);  // out of bounds
    // At x = 100 the fruit is far from the others, so the bounds give the single line and the
    // overlap rule adds none.
    EXPECT_EQ(edit.ProblemsOf({EditSelection::Kind::Fruit, 1}).size(), 1u);
    EXPECT_TRUE(edit.ProblemsOf({EditSelection::Kind::Fruit, 0}).empty());
}

}  // namespace
}  // namespace pulpline
