// --endless SEED and --check-levels --endless N through the runner: the flags and what they refuse,
// a headless run that starts on endless step 1 and saves it, and the level check's table and tally.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/level_check.h"
#include "app/options.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// Parses --endless in its two uses: a seed for play, and a count of levels to prove next to
// --check-levels. The seed has an upper edge at 2147483647 (2^31 - 1), which is accepted here
// while 2147483648 is refused below.
TEST(EndlessFlagTest, TakesASeedAndRefusesWhatCannotGoWithIt) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--endless", "2147483647"}, o, error)) << error;
    EXPECT_EQ(o.endless, std::optional<uint32_t>(2147483647u));
    ASSERT_TRUE(ParseOptions({"--check-levels", "--endless", "5", "--seed", "3"}, o = Options{}, error))
        << error;
    EXPECT_TRUE(o.checkLevels);
    EXPECT_EQ(o.endless, std::optional<uint32_t>(5u));
    // In order: no value, a negative, one past the largest seed, a word, the two recording flags,
    // and a named level folder, which cannot be checked together with generated levels.
    const std::vector<std::vector<std::string>> bad = {{"--endless"},
                                                       {"--endless", "-1"},
                                                       {"--endless", "2147483648"},
                                                       {"--endless", "seven"},
                                                       {"--endless", "3", "--headless", "--record", "r.txt"},
                                                       {"--endless", "3", "--headless", "--replay", "r.txt"},
                                                       {"--check-levels", "my/levels", "--endless", "3"}};
    for (const auto& args : bad) {
        // Assigning a fresh Options inside the call clears what the last parse set, so each
        // refusal comes from its own arguments alone.
        EXPECT_FALSE(ParseOptions(args, o = Options{}, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

TEST(EndlessFlagTest, AHeadlessRunStartsOnStepOneAndSavesIt) {
    const fs::path dir = fs::temp_directory_path() / "pulpline_endless_flag";
    // A failed ASSERT below returns before the cleanup at the end, so a folder left by such a run
    // is removed first.
    fs::remove_all(dir);
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(
        {"--headless", "--endless", "4", "--seconds", "5", "--report", "--data-dir", dir.string()}, o, error))
        << error;
    std::ostringstream out;
    ASSERT_EQ(RunGame(o, out), 0);
    // With exceptions turned off, bad JSON gives a discarded value, which the next line turns into
    // a failure showing the text.
    const nlohmann::json report = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << out.str();
    ASSERT_EQ(report["levels"].size(), 1u) << out.str();
    EXPECT_EQ(report["levels"][0]["id"], 30) << "step 1 is the id past the shipped thirty";
    const nlohmann::json prefs = nlohmann::json::parse(test::Slurp(dir / "prefs.json"), nullptr, false);
    // The shipped ids run from 0 to 29, so endless step 1 is stored as level 30.
    EXPECT_EQ(prefs["key_game_levl_index"], 30);
    EXPECT_TRUE(prefs["key_endless_seed"].is_number_integer());
    fs::remove_all(dir);
}

// Here 2 is how many levels to generate and 3 is the seed, so the rows carry ids 30 and 31. The
// rows go to standard output and the tally to standard error. The matches stop at "(seed " and
// "offered, " because the numbers after them depend on the generator.
TEST(EndlessFlagTest, TheLevelCheckProvesTheLevelsOfferedAndCountsTheDiscarded) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--check-levels", "--endless", "2", "--seed", "3"}, o, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(RunLevelCheck(o, out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("| 30 | Endless 1 (seed "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("| 31 | Endless 2 (seed "), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("pulpline: 2 generated levels offered, "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(" tried discarded ("), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("all 2 levels won on their first try"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace pulpline
