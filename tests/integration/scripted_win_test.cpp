// The hand-written input script in docs/input wins the shipped level 1 from a fresh data folder, as
// `pulpline --headless --seconds 40 --report --input docs/input/level1_win.txt` does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

TEST(ScriptedWinTest, HandWrittenScriptWinsLevelOneAndSavesTheNextLevel) {
    // The folder name is fixed, and a failed ASSERT returns before the removal at the end, so
    // leftovers are cleared first; old progress could start the game on another level.
    const fs::path dir = fs::temp_directory_path() / "pulpline_scripted_win";
    fs::remove_all(dir);
    // Found relative to the asset folder, whose path must not end in a slash, or parent_path would
    // strip only that.
    const std::string script = fs::path(PULPLINE_ASSET_DIR).parent_path() / "docs" / "input" / "level1_win.txt";
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--seconds", "40", "--report", "--input", script, "--data-dir",
                              dir.string()},
                             o, error))
        << error;
    std::ostringstream out;
    ASSERT_EQ(RunGame(o, out), 0);
    // parse throws on anything beside a single JSON value, so the report must be all that the run
    // writes to out.
    const nlohmann::json report = nlohmann::json::parse(out.str());
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["result"], "won");
    EXPECT_EQ(report["levels"][0]["squeezed"], 1);
    EXPECT_EQ(report["gameState"], "GameFinished");

    std::ifstream prefsFile(dir / "prefs.json");
    const nlohmann::json prefs = nlohmann::json::parse(prefsFile);
    EXPECT_EQ(prefs["key_game_levl_index"], 1);
    EXPECT_EQ(prefs["key_game_lvl"], 2);
    std::ifstream analytics(dir / "analytics.jsonl");
    std::vector<std::string> events;
    // Parsed line by line, since each line is a JSON object of its own and the file as a whole is
    // not one JSON value.
    for (std::string line; std::getline(analytics, line);)
        events.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline
