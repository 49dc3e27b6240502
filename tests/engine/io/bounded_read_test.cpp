// Bounded reads: what is opened, what is refused unread, and a file that grows past the cap.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/io/bounded_read.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, named after the process and the test so that runs
// side by side stay apart.
class BoundedReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pulpline_read_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces the file if it exists, so a loop can use one name for all its cases. Binary mode
    // keeps the bytes as given.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(BoundedReadTest, RegularFilesUpToTheCapAreReadWhole) {
    const std::string ten = "0123456789";
    struct Case {
        const char* name;
        std::string text;
        std::uintmax_t cap;
    };
    // The cap is inclusive: ten bytes pass with a cap of 10, and an empty file passes even with a
    // cap of 0.
    for (const Case& c : {Case{"empty", "", 0}, Case{"at the cap", ten, 10}, Case{"under it", ten, 1000},
                          Case{"with NULs", std::string("a\0b", 3), 3}}) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that the result replaces the old text and is not appended to
        // it.
        std::string text = "stale";
        const FileReadResult r = ReadFileBounded(Write("f", c.text), c.cap, text);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(text, c.text);
    }
    // f still holds the last case of the loop, the three bytes with a NUL in the middle.
    fs::create_symlink("f", dir / "link");
    std::string text;
    EXPECT_TRUE(ReadFileBounded(dir / "link", 10, text).ok()) << "a link to a regular file is read";
    EXPECT_EQ(text, std::string("a\0b", 3));
}

TEST_F(BoundedReadTest, WhatIsNotARegularFileWithinTheCapIsRefusedUnread) {
    Write("big", std::string(11, 'x'));
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // opening it would block
    // A read to the end would never finish. The link also shows that the type is judged by what it
    // points to.
    fs::create_symlink("/dev/zero", dir / "endless");
    struct Case {
        fs::path path;
        FileReadStatus status;
    };
    // A path that goes through a regular file fails with ENOTDIR, not ENOENT, yet it has to count
    // as missing as well.
    for (const Case& c :
         {Case{dir / "missing", FileReadStatus::Missing},
          Case{dir / "big" / "under a file", FileReadStatus::Missing},
          Case{dir / "folder", FileReadStatus::Folder}, Case{dir / "fifo", FileReadStatus::SpecialFile},
          Case{dir / "endless", FileReadStatus::SpecialFile}, Case{dir / "big", FileReadStatus::TooLarge}}) {
        SCOPED_TRACE(c.path.string());
        std::string text = "stale";
        const FileReadResult r = ReadFileBounded(c.path, 10, text);
        EXPECT_EQ(r.status, c.status);
        // A refusal empties the text too, so a caller cannot mistake old content for the file's.
        EXPECT_TRUE(text.empty());
    }
    std::string text;
    // The size is reported although nothing was read: 11 bytes against a cap of 10.
    EXPECT_EQ(ReadFileBounded(dir / "big", 10, text).size, 11u);
    EXPECT_EQ(ReadFileBounded(dir / "missing", 10, text).error, ENOENT);
}

TEST_F(BoundedReadTest, AFileLongerThanItsSizeSaidStopsOneBytePastTheCap) {
    // Files under /proc claim a size of 0 and hold more: as a file growing while it is read.
    std::string text;
    // The claimed size of 0 is within the cap of 16, so only the bytes actually read can reveal
    // that there are too many. With a cap of 1 MiB the same file is read whole.
    const FileReadResult r = ReadFileBounded("/proc/self/status", 16, text);
    EXPECT_EQ(r.status, FileReadStatus::GrewTooLarge);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(ReadFileBounded("/proc/self/status", 1 << 20, text).ok());
    EXPECT_NE(text.find("Name:"), std::string::npos);
}

TEST_F(BoundedReadTest, AFileThatCannotBeOpenedSaysWhy) {
    const fs::path locked = Write("locked", "secret");
    fs::permissions(locked, fs::perms::none);
    // Root can read a file whatever its mode, so the refusal cannot be provoked there. Removing
    // the file in TearDown still works, as that depends on the folder's permissions.
    if (::access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "running as a user who reads anything";
    std::string text;
    const FileReadResult r = ReadFileBounded(locked, 100, text);
    EXPECT_EQ(r.status, FileReadStatus::Unreadable);
    EXPECT_EQ(r.error, EACCES);
}

}  // namespace
}  // namespace pulpline::test
