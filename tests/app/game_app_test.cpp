/*
 * Plays short headless runs of the whole game and checks what they leave behind: the JSON report,
 * the saved preferences, the analytics lines and recordings. Most tests go from ParseOptions
 * straight to RunGame in this process, with a string stream for standard output. Where the build
 * gives the executable's folder, two more start the real program through a shell and check its
 * exit code and both output streams. Each test keeps its files under one temporary folder, removed
 * before and after.
 */
#include "app/game_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// The folder is named but not created, so runs given it as --data-dir also show that the game
// makes its own data folder. Tests that write there themselves must create it first.
class GameAppTest : public ::testing::Test {
  protected:
    GameAppTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_app_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    ~GameAppTest() override { fs::remove_all(dir); }

    // A missing or broken file gives a discarded value and no exception, so the checks that follow
    // fail on it.
    nlohmann::json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in, nullptr, false);
    }

    fs::path dir;
};

TEST_F(GameAppTest, HeadlessRunLoadsTheMainSceneAndWritesTheQuitMarker) {
    Options o;
    std::string error;
    ASSERT_TRUE(
        ParseOptions({"--headless", "--seconds", "3", "--report", "--data-dir", dir.string()}, o, error))
        << error;
    std::ostringstream out;
    ASSERT_EQ(RunGame(o, out), 0);

    const nlohmann::json report = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << out.str();
    // 3 seconds at 60 frames a second.
    EXPECT_EQ(report["frames"], 180);
    EXPECT_EQ(report["scene"], 1);
    EXPECT_EQ(report["sessionAlive"], true);
    ASSERT_EQ(report["sceneLoads"].size(), 2u);
    EXPECT_EQ(report["sceneLoads"][0]["scene"], 0);
    EXPECT_EQ(report["sceneLoads"][1]["scene"], 1);
    // 1.1 s after the session's first frame, carried out at the start of the next one.
    const double frame = 1.0 / 60.0;
    const double gap =
        report["sceneLoads"][1]["at"].get<double>() - report["sceneLoads"][0]["at"].get<double>();
    // The wait is 1.1 s and the load happens one frame later, so the gap is 1.1 + 1/60, about
    // 1.1167 s.
    EXPECT_NEAR(gap, 1.1 + frame, 1e-4);

    const nlohmann::json prefs = ReadJson(dir / "prefs.json");
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["first_game"], 0);
    // The first level was loaded and its start reported; it has not ended.
    std::ifstream analytics(dir / "analytics.jsonl");
    int lines = 0;
    // Adds 1 for a line with text and 0 for an empty one.
    for (std::string line; std::getline(analytics, line);) lines += !line.empty();
    EXPECT_EQ(lines, 1);
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["id"], 0);
    EXPECT_EQ(report["levels"][0]["number"], 1);
    // The level is listed as soon as it starts, and its result stays null until it ends.
    EXPECT_TRUE(report["levels"][0]["result"].is_null());
}

// 30 frames are half a second, short of the 1.1 s wait, so scene 0 is still up. The preferences
// must be written even by so short a run.
TEST_F(GameAppTest, FramesFlagEndsTheRunTooAndScreenSizeIsTaken) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(
        {"--headless", "--frames", "30", "--report", "--screen", "1536x2048", "--data-dir", dir.string()}, o,
        error));
    std::ostringstream out;
    ASSERT_EQ(RunGame(o, out), 0);
    const nlohmann::json report = nlohmann::json::parse(out.str(), nullptr, false);
    EXPECT_EQ(report["frames"], 30);
    EXPECT_EQ(report["scene"], 0);  // still before the main scene
    EXPECT_EQ(ReadJson(dir / "prefs.json")["first_game"], 0);
}

// The list has numbers too large for a frame count and two that are not finite. Even 1e10 seconds
// would be 600000000000 frames, far past 32 bits. An hour still has to be accepted.
TEST_F(GameAppTest, RunLengthsTooLongToCountAreRefused) {
    // Seconds become a frame count; one beyond what a frame counter holds must not get through.
    for (const char* seconds : {"1e39", "1e30", "1e10", "inf", "nan"}) {
        SCOPED_TRACE(seconds);
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions({"--headless", "--seconds", seconds}, o, error));
        EXPECT_NE(error.find("--seconds"), std::string::npos) << error;
    }
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions({"--headless", "--seconds", "3600"}, o, error)) << error;
}

TEST_F(GameAppTest, ASeedBeyondThirtyTwoBitsIsPlayedAndRecordedWhole) {
    // 2^32 and 2^32 + 1 share their low bits with 0 and 1; each must stay its own seed.
    fs::create_directories(dir);
    // A seed cut to 32 bits would turn the first two into 0 and 1. The third is 2^63 - 1, the
    // largest signed 64-bit value.
    for (const char* seed : {"4294967296", "4294967297", "9223372036854775807"}) {
        SCOPED_TRACE(seed);
        const fs::path recording = dir / (std::string("run_") + seed);
        Options o;
        std::string error;
        ASSERT_TRUE(ParseOptions({"--headless", "--frames", "2", "--seed", seed, "--data-dir",
                                  (dir / "data").string(), "--record", recording.string()},
                                 o, error))
            << error;
        std::ostringstream out;
        ASSERT_EQ(RunGame(o, out), 0);
        // The line breaks on both sides make this match the whole seed line, so a seed with digits
        // missing or added does not pass.
        EXPECT_NE(test::Slurp(recording).find(std::string("\nseed ") + seed + "\n"), std::string::npos)
            << test::Slurp(recording);

        Options replay;
        ASSERT_TRUE(
            ParseOptions({"--headless", "--replay", recording.string(), "--seed", seed}, replay, error))
            << error;
        // The recording must also be accepted back: a replay given the same large seed has to
        // finish normally.
        EXPECT_EQ(RunGame(replay, out), 0);
    }
}

#ifdef PULPLINE_BINARY_DIR
// The shipped executable, as a player's shell runs it.
struct BinaryRun {
    // Stays -1 when the program did not exit by itself, for example when a signal ended it, so it
    // cannot be mistaken for a real exit code.
    int exitCode = -1;
    std::string out, err;
};

using test::Slurp;

// Sends both streams to files in `scratch` and reads them back once the shell returns. `args` goes
// into the command as it is, so the shell splits it at spaces.
BinaryRun RunBinary(const std::string& args, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    const std::string command =
        std::string(PULPLINE_BINARY_DIR) + "/pulpline " + args + " > " + out.string() + " 2> " + err.string();
    const int status = std::system(command.c_str());
    BinaryRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

// Bad flags must put the usage text on standard error and leave standard output empty, so a caller
// that reads the report gets nothing by mistake.
TEST_F(GameAppTest, ExecutableRefusesBadFlagsWithUsageAndExitTwo) {
    if (!fs::exists(fs::path(PULPLINE_BINARY_DIR) / "pulpline")) GTEST_SKIP() << "executable not built";
    for (const char* args : {"--bogus", "--seconds abc", "--frames -3", "--screen 10x", "--seconds"}) {
        SCOPED_TRACE(args);
        const BinaryRun run = RunBinary(args, dir / "scratch");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("usage: pulpline"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(GameAppTest, ExecutableHeadlessReportShowsTheMainSceneLoad) {
    if (!fs::exists(fs::path(PULPLINE_BINARY_DIR) / "pulpline")) GTEST_SKIP() << "executable not built";
    const fs::path data = dir / "data";
    const BinaryRun run =
        RunBinary("--headless --seconds 3 --report --data-dir " + data.string(), dir / "scratch");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    EXPECT_EQ(report["scene"], 1);
    ASSERT_EQ(report["sceneLoads"].size(), 2u);
    // The time since the run began, not the gap between loads: one frame before the first load,
    // 1.1 s of waiting and one more frame, about 1.1333 s.
    EXPECT_NEAR(report["sceneLoads"][1]["at"].get<double>(), 1.1 + 2.0 / 60.0, 1e-4);
    EXPECT_EQ(ReadJson(data / "prefs.json")["first_game"], 0);
}
#endif

}  // namespace
}  // namespace pulpline
