// The files a run is pointed at from outside: its input script and its data folder. An input script
// is read as every file from outside is (regular files only, bounded) and checked before the data
// folder is touched; every name from outside (paths, file names, level names) is printed escaped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/input_files.h"
#include "app/level_check.h"
#include "app/level_log.h"
#include "app/options.h"
#include "support/file_text.h"
#include "support/printable.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, named after the test, so tests run at the same time
// do not meet in one folder.
class GameAppFilesTest : public ::testing::Test {
  protected:
    GameAppFilesTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_app_files_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, since the destructor did not get
        // to run then.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~GameAppFilesTest() override { fs::remove_all(dir); }
    fs::path dir;
};

// A folder can be named where a file is expected. The run must end with code 2 and a message that
// gives the path and says what was found there.
TEST_F(GameAppFilesTest, AnInputScriptThatIsAFolderIsRefused) {
    fs::create_directories(dir / "script");
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--frames", "1", "--data-dir", (dir / "data").string(), "--input",
                              (dir / "script").string()},
                             o, error));
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    const int code = RunGame(o, out);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find((dir / "script").string()), std::string::npos) << err;
    EXPECT_NE(err.find("folder"), std::string::npos) << err;
}

// Runs the game with these flags; returns the exit code, with standard output and error.
int RunWith(const std::vector<std::string>& args, std::string& err, std::string* out = nullptr) {
    // A parse failure is recorded without stopping, because a function that returns a value cannot
    // use ASSERT. Callers pass flags that parse, so a refusal they expect comes from RunGame
    // itself.
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, o, error)) << error;
    std::ostringstream stream;
    ::testing::internal::CaptureStderr();
    const int code = RunGame(o, stream);
    // Capturing ends here, before anything else is printed, so `err` holds the messages of this
    // run alone.
    err = ::testing::internal::GetCapturedStderr();
    if (out) *out = stream.str();
    return code;
}

// Every line printable, none empty: nothing split a message or reached the terminal raw.
void ExpectWholeLines(const std::string& text, size_t lines) {
    // Splitting at real newlines is what makes the count useful: a name printed raw with its
    // newline would turn one message into two lines and fail the count below.
    std::vector<std::string> split;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(test::Printable(line)) << line;
        split.push_back(line);
    }
    EXPECT_EQ(split.size(), lines) << text;
}

// A newline, a screen-clearing escape and a byte that is not UTF-8.
const std::string kHostile = "a\nb\x1b[2J\xff";
const std::string kShown = "a\\nb\\u001b[2J\\xFF";

// The same hostile name is used as a folder, a level file, a recording, a script and a data
// folder, since each reaches the terminal through a different message.
TEST_F(GameAppFilesTest, NamesFromOutsideArePrintedEscapedOneLineAMessage) {
    const fs::path odd = dir / kHostile;
    fs::create_directories(odd);
    std::ofstream(odd / (kHostile + ".json")) << "{}";
    // A regular file that the last case uses as a parent folder, so making the data folder beneath
    // it must fail.
    std::ofstream(dir / "file") << "";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        size_t lines;
    };
    // Refused input files end with code 2, while the data folder that cannot be made ends with
    // code 1. The last number is how many lines of standard error the case must print.
    const Case cases[] = {
        {"a level file's and its folder's names", {"--headless", "--levels", odd.string()}, 2, 8},
        {"a recording's path", {"--headless", "--replay", odd.string() + "/run"}, 2, 1},
        {"an input script's path", {"--headless", "--input", odd.string() + "/script"}, 2, 1},
        {"a data folder that cannot be made",
         {"--headless", "--frames", "1", "--data-dir", (dir / "file" / kHostile).string()},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_EQ(RunWith(c.args, err), c.code);
        ExpectWholeLines(err, c.lines);
        // ExpectWholeLines would also pass if the name were left out, so this requires the escaped
        // form to be there.
        EXPECT_NE(err.find(kShown), std::string::npos) << err;
    }
}

TEST_F(GameAppFilesTest, LevelNamesArePrintedEscapedInTheLevelLinesAndTheCheck) {
    fs::create_directories(dir / "levels");
    // Starts from a shipped level so that the loader accepts the file and the check can win it;
    // only the name is changed.
    nlohmann::json level =
        nlohmann::json::parse(test::Slurp(fs::path(PULPLINE_ASSET_DIR) / "levels" / "001.json"));
    // The first 7 bytes are a, newline, b, escape, "[", "2" and "J"; the eighth is the byte that
    // JSON text cannot carry.
    level["name"] = kHostile.substr(0, 7);  // without the \xff: a level file is UTF-8
    std::ofstream(dir / "levels" / "001.json") << level.dump();
    const std::string shown = "a\\nb\\u001b[2J";

    // The level log is given levels in memory, with no JSON between, so here the whole name with
    // its last byte can be used.
    std::vector<LevelData> levels(1);
    levels[0].id = 0;
    levels[0].name = kHostile;
    LevelHistory history;
    // One level begun and won gives the log exactly one line to write.
    history.Begin(0, 1, 1);
    history.End(true);
    std::ostringstream lines;
    LevelLog(levels, lines).Update(history);
    ExpectWholeLines(lines.str(), 1);
    EXPECT_NE(lines.str().find(kShown), std::string::npos) << lines.str();

    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--check-levels", (dir / "levels").string()}, o, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(RunLevelCheck(o, out, err), 0) << err.str();
    // One level makes a table of three lines; a name printed raw would split its row and make
    // more.
    ExpectWholeLines(out.str(), 3);
    EXPECT_NE(out.str().find("| 0 | " + shown + " | yes |"), std::string::npos) << out.str();
}

// Each of these could hang or swell a plain read: /dev/zero has no end, a FIFO opened for reading
// waits for a writer, and the big file is one byte over the limit. The kind and size must be
// judged before the contents are read.
TEST_F(GameAppFilesTest, AnInputScriptIsReadOnlyFromARegularFileOfBoundedSize) {
    // Nothing ever writes to this FIFO, so code that simply opened it would block the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    { std::ofstream big(dir / "big"); }
    // The limit is 16 * 1024 * 1024 = 16777216 bytes and is still allowed, so 16777217 is the
    // smallest size refused.
    fs::resize_file(dir / "big", kMaxInputScriptBytes + 1);  // sparse: costs no disk
    struct Case {
        std::string file, message;
    };
    const Case cases[] = {
        {"/dev/zero", "input script /dev/zero: file: expected a regular file, found a special file"},
        {(dir / "fifo").string(), "file: expected a regular file, found a special file"},
        {(dir / "big").string(), "size: expected at most 16777216 bytes (16 MiB), found 16777217 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string err;
        EXPECT_EQ(
            RunWith({"--headless", "--frames", "1", "--data-dir", (dir / "data").string(), "--input", c.file},
                    err),
            2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        ExpectWholeLines(err, 1);
    }
}

TEST_F(GameAppFilesTest, ARefusedRunLeavesTheDataFolderAsItWas) {
    // A corrupt prefs.json would be set aside, and a lock file made, by anything that opens the store.
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << "not json";
    // The script is readable but its line is not a valid command, so this case is refused for its
    // contents, the next ones for the file itself.
    std::ofstream(dir / "script") << "1 jump\n";
    const std::vector<std::vector<std::string>> refused = {
        {"--input", (dir / "script").string()},
        {"--input", "/dev/zero"},
        {"--input", (dir / "missing").string()},
        // A recording that could not be written at the end is refused before the run starts.
        {"--record", (dir / "missing" / "run").string()},
        {"--record", (dir / "a folder").string()},
    };
    // Made after the list, which holds only path strings; it must exist before the loop so that
    // --record meets a folder and not a free name.
    fs::create_directories(dir / "a folder");
    for (const auto& extra : refused) {
        SCOPED_TRACE(extra[1]);
        // Every refusal is tried on a data folder that exists and on one that does not: the first
        // must keep its contents, the second must not be created.
        for (const fs::path& data : {dir / "data", dir / "none"}) {
            std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", data.string()};
            args.insert(args.end(), extra.begin(), extra.end());
            std::string err;
            EXPECT_EQ(RunWith(args, err), 2);
            EXPECT_FALSE(fs::exists(dir / "none")) << "the data folder was made";
            // The exact listing catches both a lock file and a set-aside copy of the corrupt
            // prefs.json, and the contents check catches a rewrite in place.
            std::vector<std::string> names;
            for (auto& e : fs::directory_iterator(dir / "data"))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
            EXPECT_EQ(test::Slurp(dir / "data" / "prefs.json"), "not json");
            if (extra[0] == "--record") {
                EXPECT_NE(err.find("cannot write the recording"), std::string::npos) << err;
                EXPECT_TRUE(fs::is_empty(dir / "a folder"));
                // Looks through the whole test folder, because a trial write could leave its
                // temporary file beside the target as well as inside it.
                for (auto& e : fs::recursive_directory_iterator(dir))
                    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                        << "a stray file was left: " << e.path();
            }
        }
    }
}

// Changes one thing at a time in five copies of a one-level set: an empty tutorial where there was
// none, a tutorial with one entry, one with an arrow, an obstacle's route, and its route speed.
TEST_F(GameAppFilesTest, TheLevelSetDigestCoversTheTutorialAndTheObstacleRoutes) {
    // A recording replayed on a set that guides or moves differently would not play the same.
    std::vector<LevelData> base(1);
    base[0].id = 0;
    base[0].obstacles.resize(1);
    const uint64_t plain = LevelSetDigest(base);
    std::vector<std::vector<LevelData>> changed(5, base);
    changed[0][0].tutorial = TutorialData{};
    changed[1][0].tutorial = TutorialData{{{1, 0, 2}}, {}};
    changed[2][0].tutorial = TutorialData{{}, {TutorialArrowData{}}};
    changed[2][0].tutorial->arrows[0].trigger = TutorialTriggerData{{0, 0, 1}, {1, 1, 1}};
    changed[3][0].obstacles[0].route = {{3, 0, 0}};
    changed[4][0].obstacles[0].routeSpeed = 2.0f;
    // Holds the digests met so far, starting with the unchanged set. Each new one is compared with
    // all of them, so the six must differ from each other and not just from the first.
    std::vector<uint64_t> seen = {plain};
    for (const auto& set : changed) {
        const uint64_t d = LevelSetDigest(set);
        for (uint64_t other : seen) EXPECT_NE(d, other);
        seen.push_back(d);
    }
    // A recording made before the digest covered these still matches the set it was made on.
    EXPECT_EQ(LevelSetDigest(changed[0], 1), LevelSetDigest(base, 1));
}

#ifdef PULPLINE_BINARY_DIR
using test::Slurp;

// Runs the executable with both HOME and XDG_DATA_HOME unset, which leaves no place to derive a
// data folder from.
TEST_F(GameAppFilesTest, WithNoHomeTheDataGoesBesideTheRunWithAWarning) {
    const fs::path binary = fs::path(PULPLINE_BINARY_DIR) / "pulpline";
    if (!fs::exists(binary)) GTEST_SKIP() << "executable not built";
    // The fallback folder is relative to the working directory, so the command changes into the
    // test folder first; otherwise it would appear wherever the tests were started.
    const std::string command = "cd " + dir.string() + " && env -u HOME -u XDG_DATA_HOME " + binary.string() +
                                " --headless --frames 2 2> stderr.txt";
    // std::system returns a wait status, not an exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string err = Slurp(dir / "stderr.txt");
    EXPECT_NE(err.find("HOME"), std::string::npos) << err;
    EXPECT_NE(err.find("pulpline-data"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(dir / "pulpline-data" / "prefs.json"));
}
#endif

}  // namespace
}  // namespace pulpline
