// Atomic writes: the whole file or the old one, through links, with nothing left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/io/atomic_write.h"
#include "support/file_text.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own. The process id and the test name are both in the
// folder's name, so tests running side by side do not see or remove each other's files.
class AtomicWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pulpline_write_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run that had the same process id would spoil the listings.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Sorted because a directory iterator gives no fixed order. Dot files are listed too, so a
    // temporary left behind shows up under whatever name it was given.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

TEST_F(AtomicWriteTest, WritesOrReplacesTheWholeFileLeavingNoTemporary) {
    const fs::path file = dir / "out.bin";
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(file, "first version, longer", why)) << why;
    // The length is passed because the text holds a NUL, which would otherwise end it after "sec".
    // It is shorter than the first version, so any old bytes left at the end would show.
    ASSERT_TRUE(WriteFileAtomically(file, std::string("sec\0nd", 6), why)) << why;
    EXPECT_EQ(Slurp(file), std::string("sec\0nd", 6));
    ASSERT_TRUE(WriteFileAtomically(file, "", why)) << why;
    EXPECT_EQ(Slurp(file), "");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.bin"});
}

TEST_F(AtomicWriteTest, TheFileGetsTheModeAskedForLessTheUmask) {
    // The umask belongs to the whole process and differs between users, so it is fixed here for
    // the two writes and put back afterwards. 022 takes away write access for group and others;
    // 0600 grants them nothing, so it comes through unchanged.
    const mode_t before = ::umask(022);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(dir / "shared", "x", why)) << why;
    ASSERT_TRUE(WriteFileAtomically(dir / "private", "x", why, 0600)) << why;
    ::umask(before);
    EXPECT_EQ(fs::status(dir / "shared").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(dir / "private").permissions(), fs::perms(0600));
}

TEST_F(AtomicWriteTest, ALinkStaysALinkAndItsTargetIsReplacedBesideIt) {
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "real") << "old";
    // A relative link is resolved from the folder that holds it, not from the working directory.
    // The chain is file, then hop, then elsewhere/real.
    fs::create_symlink(fs::path("elsewhere") / "real", dir / "hop");
    fs::create_symlink("hop", dir / "file");
    EXPECT_EQ(WriteTargetOf(dir / "file"), dir / "elsewhere" / "real");
    EXPECT_EQ(WriteTargetOf(dir / "elsewhere" / "real"), dir / "elsewhere" / "real");
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(dir / "file", "new", why)) << why;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "file")));
    EXPECT_EQ(Slurp(dir / "elsewhere" / "real"), "new");
    // Neither the links' folder nor the target's may keep a temporary, and both links must still
    // be there.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"elsewhere", "file", "hop"}));
    EXPECT_EQ(Names(dir / "elsewhere"), std::vector<std::string>{"real"});
    // A dangling link is followed too: its target is created.
    fs::create_symlink("made", dir / "dangling");
    ASSERT_TRUE(WriteFileAtomically(dir / "dangling", "made", why)) << why;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling")));
    EXPECT_EQ(Slurp(dir / "made"), "made");
}

TEST_F(AtomicWriteTest, AFailedWriteLeavesTheOldFileAndNothingElse) {
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(dir / "no folder" / "file", "x", why));
    EXPECT_NE(why.find("cannot create a temporary file"), std::string::npos) << why;
    EXPECT_FALSE(CanWriteAtomically(dir / "no folder" / "file", why));

    // The rename cannot replace a folder: the temporary goes again.
    fs::create_directories(dir / "a folder" / "inside");
    EXPECT_TRUE(CanWriteAtomically(dir / "a folder", why)) << "the folder beside it takes files";
    EXPECT_FALSE(WriteFileAtomically(dir / "a folder", "x", why));
    EXPECT_NE(why.find("cannot rename"), std::string::npos) << why;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a folder"});
    EXPECT_EQ(Names(dir / "a folder"), std::vector<std::string>{"inside"});

    std::ofstream(dir / "kept") << "kept";
    // Asking must not touch the file or leave a trace of the attempt beside it.
    EXPECT_TRUE(CanWriteAtomically(dir / "kept", why));
    EXPECT_EQ(Slurp(dir / "kept"), "kept");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a folder", "kept"}));
}

}  // namespace
}  // namespace pulpline::test
