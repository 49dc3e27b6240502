#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/prefs/prefs.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pulpline_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& text) { std::ofstream(file) << text; }
    fs::path dir, file;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    {
        Prefs p(file);
        EXPECT_EQ(p.GetInt("key_game_lvl", 1), 1);
        p.SetInt("key_game_lvl", 4);
        p.SetInt("key_gift_progress", 2);
    }
    Prefs again(file);
    EXPECT_EQ(again.GetInt("key_game_lvl", 1), 4);
    EXPECT_EQ(again.GetInt("key_gift_progress"), 2);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

TEST_F(PrefsTest, DeleteAllEmptiesTheFileToo) {
    {
        Prefs p(file);
        p.SetInt("a", 1);
        p.DeleteAll();
        EXPECT_FALSE(p.HasKey("a"));
    }
    EXPECT_FALSE(Prefs(file).HasKey("a"));
}

TEST_F(PrefsTest, MissingFileMeansEmpty) {
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsTest, CorruptFilesAreSetAsideWithAWarning) {
    for (const char* text : {"{not json", "[1, 2]", "{\"a\": \"text\"}", "{\"a\": 1.5}",
                             "{\"a\": 99999999999}", "{\"a\": 18446744073709551615}"}) {
        Write(text);
        LogCapture log;
        Prefs p(file);
        EXPECT_TRUE(p.values().empty()) << text;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << text;
        EXPECT_TRUE(log.Contains("set aside")) << text;
        EXPECT_FALSE(fs::exists(file)) << text;
        std::ifstream aside(dir / "prefs.json.corrupt");
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        EXPECT_EQ(kept, text);
        p.SetInt("b", 3);  // the store works on
        EXPECT_EQ(Prefs(file).GetInt("b"), 3);
        fs::remove(file);
    }
}

TEST_F(PrefsTest, AnUnwritableFolderKeepsValuesInMemoryAndWarns) {
    Write("{}");
    fs::path blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where a folder should be";
    LogCapture log;
    Prefs p(blocked / "prefs.json");
    p.SetInt("a", 5);
    EXPECT_EQ(p.GetInt("a"), 5);
    EXPECT_FALSE(p.lastSaveOk());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(PrefsTest, AFailedWriteLeavesTheSavedFileAsItWas) {
    Prefs(file).SetInt("key_game_lvl", 4);
    // Something in the way of the temporary file: the write fails before the rename.
    fs::create_directories(dir / "prefs.json.tmp" / "in the way");
    LogCapture log;
    Prefs p(file);
    p.SetInt("key_game_lvl", 5);
    EXPECT_FALSE(p.lastSaveOk());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Prefs(file).GetInt("key_game_lvl"), 4);
}

}  // namespace
}  // namespace pulpline::test
