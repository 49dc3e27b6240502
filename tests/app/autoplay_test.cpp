// --autoplay, --record, --replay and --check-levels through the runner: an autoplayed run plays its set
// through and tells a person how each level went; a recording replays to the same report byte for
// byte, a loss included, and writes nothing unless given a data directory; bad recordings are refused;
// the level check exits 1 naming a level the autopilot cannot win.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/input_files.h"
#include "app/level_check.h"
#include "app/options.h"
#include "integration/level_files.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// Gives each test a folder of its own, named after the test, so tests running side by side do not
// share files, and keeps the level set in a levels folder inside it.
class AutoplayTest : public ::testing::Test {
  protected:
    AutoplayTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_autoplay_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left the folder behind; its old levels or recordings
        // would otherwise join this test's.
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
    }
    ~AutoplayTest() override { fs::remove_all(dir); }

    // The shipped set's first two levels as a set of their own.
    void TwoShippedLevels() {
        for (const char* name : {"001.json", "002.json"})
            fs::copy_file(fs::path(PULPLINE_ASSET_DIR) / "levels" / name, dir / "levels" / name);
    }

    // Runs the game with these flags; returns the exit code, with standard output and error.
    int Run(const std::vector<std::string>& args, std::string& out, std::string* err = nullptr) {
        Options o;
        std::string error;
        // This check does not stop the function, because gtest's fatal ASSERT macros return
        // without a value and so cannot be used in a function returning int.
        EXPECT_TRUE(ParseOptions(args, o, error)) << error;
        std::ostringstream stream;
        ::testing::internal::CaptureStderr();
        const int code = RunGame(o, stream);
        const std::string e = ::testing::internal::GetCapturedStderr();
        if (err) *err = e;
        out = stream.str();
        return code;
    }

    fs::path dir;
};

TEST_F(AutoplayTest, AnAutoplayedRunPlaysTheSetThroughAndItsRecordingReplaysToTheSameReport) {
    TwoShippedLevels();
    const std::string record = (dir / "run.txt").string();
    std::string played, err;
    ASSERT_EQ(Run({"--headless", "--autoplay", "--report", "--data-dir", (dir / "data").string(), "--levels",
                   (dir / "levels").string(), "--record", record, "--seed", "7"},
                  played, &err),
              0)
        << err;
    const nlohmann::json report = nlohmann::json::parse(played, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << played;
    ASSERT_EQ(report["levels"].size(), 2u) << "the run ends once the set's last level is won";
    for (const auto& level : report["levels"]) EXPECT_EQ(level["result"], "won") << level.dump();
    // The lines for people went to standard error, beside the report.
    EXPECT_NE(err.find("level 1 (id 0, \"First squeeze\"): won in "), std::string::npos) << err;
    EXPECT_NE(err.find("level 2 (id 1, \"Two apart\"): won in "), std::string::npos) << err;
    EXPECT_NE(err.find("2 levels played: 2 won (2 on the first try), 0 lost"), std::string::npos) << err;
    const nlohmann::json prefs = nlohmann::json::parse(Slurp(dir / "data" / "prefs.json"), nullptr, false);
    EXPECT_EQ(prefs["key_game_levl_index"], 0);
    EXPECT_EQ(prefs["key_game_lvl"], 3);
    const std::string text = Slurp(record);
    EXPECT_EQ(text.rfind("pulpline-input 2\nlevel 0 1\ngift 0\nseed 7\nscreen 1080 1920\n", 0), 0u) << text;

    // The replay needs no flags but the file; it writes no saved progress and no analytics.
    std::string replayed;
    ASSERT_EQ(Run({"--headless", "--replay", record, "--report", "--levels", (dir / "levels").string()},
                  replayed, &err),
              0)
        << err;
    EXPECT_EQ(replayed, played);
    EXPECT_NE(err.find("2 levels played: 2 won"), std::string::npos) << err;

    // The same run recorded before the digest covered tutorials: read in its own version, it replays
    // on the set it was made on; with the digest of today it is refused.
    std::vector<LevelData> levels;
    std::vector<std::string> problems;
    ASSERT_TRUE(LoadLevelSet(dir / "levels", levels, problems));
    char digest[32];
    std::snprintf(digest, sizeof digest, "levels %016llx\n",
                  static_cast<unsigned long long>(LevelSetDigest(levels, 1)));
    std::string former = text;
    former.replace(0, std::string("pulpline-input 2").size(), "pulpline-input 1");
    const size_t at = former.find("levels ");
    std::string stale = former;
    former.replace(at, former.find('\n', at) + 1 - at, digest);
    std::ofstream(dir / "former.txt") << former;
    std::ofstream(dir / "stale.txt") << stale;
    ASSERT_EQ(Run({"--headless", "--replay", (dir / "former.txt").string(), "--report", "--levels",
                   (dir / "levels").string()},
                  replayed, &err),
              0)
        << err;
    EXPECT_EQ(replayed, played);
    EXPECT_EQ(
        Run({"--headless", "--replay", (dir / "stale.txt").string(), "--levels", (dir / "levels").string()},
            replayed, &err),
        2);
    EXPECT_NE(err.find("recorded on another level set"), std::string::npos) << err;
}

TEST_F(AutoplayTest, ARecordedRunThatWalksTheRopeIntoABombReplaysToTheSameLoss) {
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the game reads it.
    std::ofstream(dir / "levels" / "000.json")
        << test::LevelJson(0, R"([{"type": "Orange", "position": [3, 0, 4], "scale": 1.0}])",
                           R"([{"type": "Bomb", "position": [0, 0, 1], "scale": 1.0}])");
    // A thumb that walks up past the bomb, round it and back across the rope's line.
    std::ostringstream script;
    const float reach = 140.0f;
    int frame = 300;
    script << frame << " down 540 520\n";
    // Each call holds the thumb at one offset from the starting point for a number of frames;
    // offsets do not add up. walk(0, 1, 40) writes 40 moves to (540, 660) for frames 301 to 340,
    // and walk(1, 0, 30) then goes straight to (680, 520).
    auto walk = [&](float dx, float dy, int frames) {
        for (int i = 0; i < frames; ++i)
            script << ++frame << " move " << 540.0f + dx * reach << " " << 520.0f + dy * reach << "\n";
    };
    walk(0, 1, 40);
    walk(1, 0, 30);
    walk(0, 1, 70);
    walk(-1, 0, 60);
    walk(0, -1, 70);
    walk(1, 0, 80);
    // The walks take 350 frames in all, so the thumb lifts at frame 651, within the 840 frames
    // that 14 seconds make at 60 a second.
    script << ++frame << " up\n";
    std::ofstream(dir / "walk.txt") << script.str();

    const std::string record = (dir / "loss.txt").string();
    std::string played, err;
    // A lost level is still a completed run, so the exit code is 0.
    ASSERT_EQ(
        Run({"--headless", "--seconds", "14", "--report", "--data-dir", (dir / "data").string(), "--levels",
             (dir / "levels").string(), "--input", (dir / "walk.txt").string(), "--record", record},
            played, &err),
        0)
        << err;
    const nlohmann::json report = nlohmann::json::parse(played, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << played;
    // On a const json, indexing past the end is undefined, so the count is checked with a fatal
    // assertion before element 0 is read.
    ASSERT_GE(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["result"], "lost") << report.dump();
    EXPECT_EQ(report["gameState"], "GameOver");

    std::string replayed;
    // Neither --input nor --seconds is passed, so both the touches and the run's length have to
    // come from the recording.
    ASSERT_EQ(Run({"--headless", "--replay", record, "--report", "--levels", (dir / "levels").string()},
                  replayed, &err),
              0)
        << err;
    EXPECT_EQ(replayed, played);
}

TEST_F(AutoplayTest, AReplayWritesNoProgressUnlessGivenADataDirectory) {
    TwoShippedLevels();
    const std::string record = (dir / "run.txt").string();
    std::string out;
    ASSERT_EQ(Run({"--headless", "--frames", "400", "--data-dir", (dir / "data").string(), "--levels",
                   (dir / "levels").string(), "--autoplay", "--record", record},
                  out),
              0);
    // The user's data folder would be under XDG_DATA_HOME: point it at an empty place.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards old serves only
    // to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").string().c_str(), 1);
    // The checks from here on must not be fatal: an early return would skip the restoring below
    // and leave the variable pointing into a folder the destructor deletes.
    EXPECT_EQ(Run({"--headless", "--replay", record, "--levels", (dir / "levels").string()}, out), 0);
    EXPECT_FALSE(fs::exists(dir / "xdg")) << "nothing saved, no analytics";
    EXPECT_EQ(Run({"--headless", "--replay", record, "--levels", (dir / "levels").string(), "--data-dir",
                   (dir / "given").string()},
                  out),
              0);
    EXPECT_TRUE(fs::exists(dir / "given" / "prefs.json"));
    // The environment belongs to the whole process, so later tests see it; an unset variable is
    // unset again instead of being left empty.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(AutoplayTest, BadRecordingsAreRefusedWithAMessage) {
    TwoShippedLevels();
    const std::string record = (dir / "run.txt").string();
    std::string out, err;
    ASSERT_EQ(Run({"--headless", "--frames", "300", "--data-dir", (dir / "data").string(), "--levels",
                   (dir / "levels").string(), "--autoplay", "--record", record},
                  out),
              0);
    const std::string good = Slurp(record);
    struct Case {
        std::string text;
        std::string message;
        std::vector<std::string> extra;
    };
    std::string otherVersion = good;
    otherVersion.replace(0, std::string("pulpline-input 1").size(), "pulpline-input 9");
    // Taken once, but unplayable: a start the set does not hold, and days of frames in two lines.
    std::string noSuchLevel = good;
    noSuchLevel.replace(noSuchLevel.find("level 0 1\n"), 10, "level 2 3\n");
    std::string days = good.substr(0, good.find("frames "));
    days += "frames 100000000\n100000000 up 0 0\nend\n";
    const Case cases[] = {
        {"not a recording\n", "line 1: expected \"pulpline-input 2\"", {}},
        {otherVersion, "format version 9; this build reads versions 1 to 2", {}},
        {good.substr(0, good.size() / 2), "the recording ends early", {}},
        {good, "recorded with --seed 1, not 5", {"--seed", "5"}},
        {noSuchLevel, "starts on level id 2, which this level set does not hold (ids 0 to 1)", {}},
        {days, "line 7: expected frames N (0 to 5184000, a day at 60 frames a second)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::ofstream(dir / "bad.txt", std::ios::trunc) << c.text;
        std::vector<std::string> args = {"--headless", "--replay", (dir / "bad.txt").string(), "--levels",
                                         (dir / "levels").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Run(args, out, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
    // Another level set.
    fs::remove(dir / "levels" / "002.json");
    std::ofstream(dir / "bad.txt", std::ios::trunc) << good;
    EXPECT_EQ(
        Run({"--headless", "--replay", (dir / "bad.txt").string(), "--levels", (dir / "levels").string()},
            out, &err),
        2);
    EXPECT_NE(err.find("recorded on another level set"), std::string::npos) << err;
}

TEST_F(AutoplayTest, FlagsThatCannotGoTogetherAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--replay", "a", "--headless", "--autoplay"},
        {"--replay", "a"},
        {"--record", "a"},
        {"--autoplay", "--input", "s"},
        {"--check-levels", "--report"},
        {"--headless", "--record", "a", "--frames", "5184001"}};
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions(args, o, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--check-levels", "my/levels", "--seed", "3"}, o, error)) << error;
    EXPECT_TRUE(o.checkLevels);
    EXPECT_EQ(o.checkLevelsDir, "my/levels");
    ASSERT_TRUE(ParseOptions({"--check-levels"}, o = Options{}, error)) << error;
    EXPECT_EQ(o.checkLevelsDir, "");
}

TEST_F(AutoplayTest, TheLevelCheckExitsOneNamingALevelWhoseRopeIsTooShort) {
    fs::copy_file(fs::path(PULPLINE_ASSET_DIR) / "levels" / "001.json", dir / "levels" / "001.json");
    nlohmann::json tight = nlohmann::json::parse(Slurp(fs::path(PULPLINE_ASSET_DIR) / "levels" / "002.json"));
    tight["maxRopeLength"] = 6;
    tight["name"] = "Too short";
    std::ofstream(dir / "levels" / "002.json") << tight.dump(2);
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--check-levels", (dir / "levels").string()}, o, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(RunLevelCheck(o, out, err), 1);
    EXPECT_NE(out.str().find("| 0 | First squeeze | yes |"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("| 1 | Too short | no"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("level 1 (\"Too short\") was not won on its first try"), std::string::npos)
        << err.str();

    // Made long enough again, the set passes.
    tight["maxRopeLength"] = 22;
    // The name stays "Too short", so the rope length is the only change. The same options are used
    // again, so the check has to read the folder afresh.
    std::ofstream(dir / "levels" / "002.json", std::ios::trunc) << tight.dump(2);
    std::ostringstream out2, err2;
    EXPECT_EQ(RunLevelCheck(o, out2, err2), 0) << out2.str() << err2.str();
}

// What docs/levels.md's table shows: the shipped set, seed 1, every level won on its first try, none
// easier than the one two before it, and from level 6 on the rope passing within 1.2 of a hazard.
TEST(ShippedSetCheckTest, EveryLevelIsWonFirstTryRisingWithTheRopeNearItsHazards) {
#if defined(__SANITIZE_ADDRESS__)
    // Thirty levels take minutes under the sanitizers; what they could find, the optimised build's
    // run of the same levels and the sanitized soak already cover.
    GTEST_SKIP() << "played in the optimised build";
#endif
    std::vector<LevelCheckRow> rows;
    std::vector<std::string> problems;
    ASSERT_TRUE(CheckLevelSet("", 1, rows, problems)) << testing::PrintToString(problems);
    ASSERT_EQ(rows.size(), 30u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LevelCheckRow& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(r.won);
        if (i >= 2) {
            EXPECT_GE(r.difficulty, rows[i - 2].difficulty);
        }
        if (i >= 5 && r.clearance >= 0.0f) {
            EXPECT_LE(r.clearance, 1.2f);
        }
        // About a minute at most (the countdown included); level 1 well under.
        EXPECT_LE(r.seconds, i == 0 ? 15.0f : 61.0f);
    }
}

TEST(LevelDifficultyTest, RisesWithWhatTheAutopilotMet) {
    LevelCheckRow easy;
    easy.seconds = 10;
    easy.path = 24;
    easy.fruits = 1;
    easy.maxRope = 13;
    easy.plannedRope = 13;
    const float base = LevelDifficulty(easy);
    EXPECT_NEAR(base, 1.0f + 1.2f, 1e-4f);  // time and walking only: no danger, no rope past the cap
    struct Case {
        const char* what;
        void (*change)(LevelCheckRow&);
        float added;
    } cases[] = {
        {"ten seconds more", [](LevelCheckRow& r) { r.seconds += 10; }, 1.0f},
        {"twice the walk per fruit", [](LevelCheckRow& r) { r.path *= 2; }, 1.2f},
        {"a second fruit on the same walk", [](LevelCheckRow& r) { r.fruits = 2; }, -0.6f},
        {"a danger far from the rope", [](LevelCheckRow& r) { r.clearance = 2.0f; }, 0.0f},
        {"a danger 0.75 from the rope", [](LevelCheckRow& r) { r.clearance = 0.75f; }, 1.5f},
        {"the rope touching a danger zone", [](LevelCheckRow& r) { r.clearance = 0.0f; }, 3.0f},
        {"the plan's rope 1.3x its cap", [](LevelCheckRow& r) { r.plannedRope = 13 * 1.3f; }, 1.0f},
        {"the plan's rope at the strain floor", [](LevelCheckRow& r) { r.plannedRope = 13 * 1.7f; }, 2.0f},
        {"two re-plans", [](LevelCheckRow& r) { r.plans = 3; }, 1.0f},
    };
    for (const Case& c : cases) {
        LevelCheckRow r = easy;
        c.change(r);
        EXPECT_NEAR(LevelDifficulty(r) - base, c.added, 1e-3f) << c.what;
    }
}

}  // namespace
}  // namespace pulpline
