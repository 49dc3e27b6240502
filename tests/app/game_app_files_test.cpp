// The files a run is pointed at from outside: its input script and its data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "app/game_app.h"
#include "app/options.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

class GameAppFilesTest : public ::testing::Test {
  protected:
    GameAppFilesTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_app_files_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The folder has to exist before the test body, since one test makes its shell change into
        // it.
        fs::create_directories(dir);
    }
    ~GameAppFilesTest() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(GameAppFilesTest, AnInputScriptThatIsAFolderIsRefused) {
    // On Linux a folder can be opened for reading and fails only when read, so a test of the open
    // alone would let it through.
    fs::create_directories(dir / "script");
    Options o;
    std::string error;
    // Parsing accepts the path; the refusal comes from RunGame, which names the folder.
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

#ifdef PULPLINE_BINARY_DIR
using test::Slurp;

TEST_F(GameAppFilesTest, WithNoHomeTheDataGoesBesideTheRunWithAWarning) {
    const fs::path binary = fs::path(PULPLINE_BINARY_DIR) / "pulpline";
    if (!fs::exists(binary)) GTEST_SKIP() << "executable not built";
    // The variables are removed for the child only, so the test process keeps its own. Because the
    // cd comes first, stderr.txt and the relative data folder land in dir, and the binary's path
    // has to be absolute.
    const std::string command = "cd " + dir.string() + " && env -u HOME -u XDG_DATA_HOME " + binary.string() +
                                " --headless --frames 2 2> stderr.txt";
    const int status = std::system(command.c_str());
    // system returns a wait status, not an exit code, so WEXITSTATUS means something only after
    // WIFEXITED holds.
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
