// --levels DIR: another level set is played; a refused set prints one line per problem on standard
// error and ends the run with status 2 before anything is created, so saved progress and analytics
// stay as they were (and a data directory that did not exist is not made).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// Each test starts with a set that must be refused and a data folder that already holds progress,
// so a test wanting a valid set has to remove b.json.
class LevelsFlagTest : public ::testing::Test {
  protected:
    LevelsFlagTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_levels_flag_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        // A set of two: the shipped first level, and a copy of it with a misspelled fruit kind.
        const std::string first = Slurp(fs::path(PULPLINE_ASSET_DIR) / "levels" / "001.json");
        nlohmann::json level = nlohmann::json::parse(first);
        std::ofstream(dir / "levels" / "a.json") << first;
        // The copy gets an id of its own, so the misspelled kind is the one problem the expected
        // output has to name.
        level["id"] = 1;
        level["fruits"][0]["type"] = "Ornage";
        std::ofstream(dir / "levels" / "b.json") << level.dump(2);
        // Progress and analytics of an earlier run.
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "prefs.json") << "{\"level_id\": 7, \"level\": 12}";
        std::ofstream(dir / "data" / "analytics.jsonl") << "{\"event\": \"start\", \"level\": 12}\n";
    }
    ~LevelsFlagTest() override { fs::remove_all(dir); }

    // Builds the one line a refused run must print: the file, the field's path in the JSON, what
    // was expected and what was found, without the final newline. It is compared whole, so the
    // spelling and order of the kinds must match the game's message exactly, and a kind added to
    // that message has to be added here.
    std::string BadLine() const {
        return (dir / "levels" / "b.json").string() +
               ": fruits[0].type: expected a fruit kind (Banana, Orange, Cocos, Watermalon, GreenApple, "
               "RedApple, "
               "Grape, Kiwi, PineApple, Lemon, Paprika, SpicyPaprika, Salad, Peach, Pear, Strawberry, "
               "Blackberry, "
               "Pomegranate, Gift), found \"Ornage\"";
    }

    fs::path dir;
};

TEST_F(LevelsFlagTest, TheFlagNamesAFolder) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--levels", "my/levels"}, o, error)) << error;
    EXPECT_EQ(o.levelsDir, "my/levels");
    EXPECT_EQ(Options{}.levelsDir, "");
    EXPECT_FALSE(ParseOptions({"--levels"}, o, error));
    EXPECT_EQ(error, "--levels needs a value");
    // The error string is not cleared between the calls, so exact equality also requires each
    // failed parse to replace the old message.
    EXPECT_FALSE(ParseOptions({"--levels", ""}, o, error));
    EXPECT_EQ(error, "--levels needs a folder of level files");
}

TEST_F(LevelsFlagTest, ARefusedSetExitsTwoAndLeavesProgressAndAnalyticsUntouched) {
    const std::string prefsBefore = Slurp(dir / "data" / "prefs.json");
    const std::string analyticsBefore = Slurp(dir / "data" / "analytics.jsonl");
    // The modification time is kept too, because writing the same contents back would go unnoticed
    // by comparing text.
    const auto prefsTime = fs::last_write_time(dir / "data" / "prefs.json");
    // The first folder holds earlier progress and must stay unchanged; the second does not exist
    // and must not be made.
    for (const fs::path& data : {dir / "data", dir / "fresh"}) {
        SCOPED_TRACE(data.string());
        Options o;
        std::string error;
        // Parsing succeeds here, since it is RunGame that reads the set and refuses it.
        ASSERT_TRUE(ParseOptions({"--headless", "--seconds", "3", "--report", "--data-dir", data.string(),
                                  "--levels", (dir / "levels").string()},
                                 o, error))
            << error;
        std::ostringstream out;
        ::testing::internal::CaptureStderr();
        const int code = RunGame(o, out);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2);
        // The whole text is compared, so the sound a.json may add no line and no other warning may
        // appear.
        EXPECT_EQ(err, BadLine() + "\n");
        EXPECT_EQ(out.str(), "");  // no report: the run never started
    }
    EXPECT_EQ(Slurp(dir / "data" / "prefs.json"), prefsBefore);
    EXPECT_EQ(Slurp(dir / "data" / "analytics.jsonl"), analyticsBefore);
    EXPECT_EQ(fs::last_write_time(dir / "data" / "prefs.json"), prefsTime);
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

TEST_F(LevelsFlagTest, AValidSetIsPlayed) {
    // What is left is a.json, an unaltered copy of a shipped level, so the set of one is valid.
    fs::remove(dir / "levels" / "b.json");
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--seconds", "2", "--report", "--data-dir",
                              (dir / "data").string(), "--levels", (dir / "levels").string()},
                             o, error));
    std::ostringstream out;
    EXPECT_EQ(RunGame(o, out), 0);
    const nlohmann::json report = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << out.str();
    // Two seconds are enough to get past the first scene, so scene 1 at the end shows that the set
    // was accepted and the run went on.
    EXPECT_EQ(report["scene"], 1);
}

TEST_F(LevelsFlagTest, AMissingFolderIsRefused) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(
        {"--headless", "--data-dir", (dir / "data").string(), "--levels", (dir / "nowhere").string()}, o,
        error));
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o, out), 2);
    // The word "folder" stands where BadLine has a field's path, since no single file is at fault.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              (dir / "nowhere").string() + ": folder: expected a folder of level files, found nothing\n");
}

#ifdef PULPLINE_BINARY_DIR
TEST_F(LevelsFlagTest, TheExecutablePrintsTheProblemsAndExitsTwo) {
    const fs::path binary = fs::path(PULPLINE_BINARY_DIR) / "pulpline";
    if (!fs::exists(binary)) GTEST_SKIP() << "executable not built";
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // No run length is given, because the refused set ends the program before it starts to play.
    const std::string command = binary.string() + " --headless --report --data-dir " +
                                (dir / "data").string() + " --levels " + (dir / "levels").string() + " > " +
                                out.string() + " 2> " + err.string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Slurp(err), BadLine() + "\n");
    EXPECT_EQ(Slurp(out), "");
    // The literal repeats what the constructor wrote, so the two have to be changed together.
    EXPECT_EQ(Slurp(dir / "data" / "prefs.json"), "{\"level_id\": 7, \"level\": 12}");
}
#endif

}  // namespace
}  // namespace pulpline
