// The hand-written zigzag in docs/input walks the shipped level 1 into a dead end (the rope at its cap,
// nothing wrapped), as `pulpline --headless --seconds 16 --report --input docs/input/level1_zigzag.txt`
// does: the report shows the level stuck, not lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

TEST(ScriptedDeadEndTest, TheZigzagToTheRopesCapIsReportedStuckWithNoResult) {
    const fs::path dir = fs::temp_directory_path() / "pulpline_scripted_dead_end";
    fs::remove_all(dir);
    const std::string script =
        fs::path(PULPLINE_ASSET_DIR).parent_path() / "docs" / "input" / "level1_zigzag.txt";
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(
        {"--headless", "--seconds", "16", "--report", "--input", script, "--data-dir", dir.string()}, o,
        error))
        << error;
    std::ostringstream out;
    ASSERT_EQ(RunGame(o, out), 0);
    const nlohmann::json report = nlohmann::json::parse(out.str());
    ASSERT_EQ(report["levels"].size(), 1u);
    const nlohmann::json& level = report["levels"][0];
    EXPECT_TRUE(level["result"].is_null());
    EXPECT_EQ(level["squeezed"], 0);
    EXPECT_NEAR(level["ropeLength"].get<float>(), 13.0f, 0.05f) << "the rope at the level's cap";
    ASSERT_TRUE(level["stuck"].is_number());
    // The thumb lifts at frame 763, about 11.6 s into the level; the rope stopped paying out by then.
    EXPECT_LT(level["stuck"].get<float>(), 11.6f + 5.0f);
    EXPECT_LT(level["stuck"].get<float>(), level["seconds"].get<float>());
    EXPECT_EQ(report["gameState"], "Started");
    EXPECT_EQ(report["panel"], "GamePlay");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline
