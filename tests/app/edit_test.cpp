// The editor run through the game's runner: scripted editing in the input script format (place a
// fruit, drag it onto another: the overlap line and a refused save; drag it back and save, and the
// saved file is won by the autopilot), playing the level from the editor and back, the autopilot's
// play, and files the editor will not open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/level_check.h"
#include "app/options.h"
#include "engine/log/log.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

class EditTest : public ::testing::Test {
  protected:
    EditTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_edit_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        file = dir / "levels" / "000.json";
        fs::copy_file(fs::path(PULPLINE_ASSET_DIR).parent_path() / "docs/input/edit_two_fruits.json", file);
    }
    ~EditTest() override { fs::remove_all(dir); }

    // Runs the editor headless on `file` with a script; the report's editor part.
    nlohmann::json Run(const std::string& script, int frames, int expectedCode = 0) {
        const fs::path scriptFile = dir / "script.txt";
        std::ofstream(scriptFile) << script;
        Options o;
        std::string error;
        EXPECT_TRUE(ParseOptions({"--headless", "--edit", file.string(), "--input", scriptFile.string(),
                                  "--frames", std::to_string(frames), "--report"},
                                 o, error))
            << error;
        std::ostringstream out;
        EXPECT_EQ(RunGame(o, out), expectedCode);
        report = nlohmann::json::parse(out.str(), nullptr, false);
        return report.is_object() ? report["editor"] : nlohmann::json();
    }

    fs::path dir, file;
    nlohmann::json report;
};

TEST_F(EditTest, ScriptedEditingRefusesTheOverlapThenSavesALevelTheAutopilotWins) {
    const std::string original = test::Slurp(file);
    LogCapture log;
    const nlohmann::json editor =
        Run(test::Slurp(fs::path(PULPLINE_ASSET_DIR).parent_path() / "docs/input/edit_overlap.txt"), 160);
    ASSERT_TRUE(editor.is_object()) << report.dump();
    EXPECT_TRUE(log.Contains("fruits[1].position: expected at least 2.06 from fruits[0]"));
    EXPECT_TRUE(log.Contains("not saved, the loader refuses it: fruits[1].position"));
    EXPECT_EQ(editor["saved"], true);
    EXPECT_EQ(editor["problems"], nlohmann::json::array());

    const std::string saved = test::Slurp(file);
    EXPECT_NE(saved, original);
    EXPECT_NE(saved.find("{\"type\": \"Kiwi\", \"position\": [2, 0, 3.5], \"scale\": 1.5}"),
              std::string::npos)
        << saved;

    Options check;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--check-levels", (dir / "levels").string()}, check, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(RunLevelCheck(check, out, err), 0) << out.str() << err.str();
}

TEST_F(EditTest, PlayKeyPlaysTheLevelAndTabComesBackWithTheSelection) {
    // Select the orange, play, walk a little, come back.
    const nlohmann::json editor =
        Run("10 down 416 1036\n11 up\n20 key Space down\n21 key Space up\n200 key Tab down\n201 key Tab up\n",
            260);
    ASSERT_TRUE(editor.is_object()) << report.dump();
    EXPECT_EQ(report["scene"], 2);
    ASSERT_EQ(report["sceneLoads"].size(), 3u) << report.dump();
    EXPECT_EQ(report["sceneLoads"][1]["scene"], 1);
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["id"], 0);
    EXPECT_EQ(editor["selected"], "fruits[0]");
    // Playing saves nothing.
    EXPECT_EQ(editor["saved"], true);
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
}

TEST_F(EditTest, AutopilotKeyLetsTheAutopilotWinTheLevelAsItStands) {
    Run("20 key A down\n21 key A up\n", 60 * 30);
    EXPECT_EQ(report["scene"], 1);
    ASSERT_GE(report["levels"].size(), 1u) << report.dump();
    EXPECT_EQ(report["levels"][0]["result"], "won") << report.dump();
}

TEST_F(EditTest, AFileTheLoaderRefusesIsNotOpened) {
    std::ofstream(file, std::ios::trunc) << R"({"format": 1, "id": 0})";
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--edit", file.string()}, o, error)) << error;
    std::ostringstream out;
    EXPECT_EQ(RunGame(o, out), 2);
    EXPECT_FALSE(ParseOptions({"--edit", file.string(), "--autoplay"}, o, error));
    EXPECT_NE(error.find("--edit edits one level file"), std::string::npos) << error;
}

}  // namespace
}  // namespace pulpline
