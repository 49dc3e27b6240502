// What a save asks of the disk: the temporary file is synced before it replaces the saved one, and the
// folder is synced after the rename, so the new name survives a power cut too.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;

struct SyncRecord {
    std::string path;  // what the descriptor named at that moment
    bool folder = false;
    std::string watched;  // the watched file's text at that moment
};

std::vector<SyncRecord>* g_records = nullptr;
fs::path g_watched;

}  // namespace
}  // namespace pulpline::test

// Every fsync in this test program passes through here; while a test records, it notes what was synced.
extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    using namespace pulpline::test;
    if (g_records) {
        SyncRecord r;
        char target[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        if (n > 0) r.path.assign(target, static_cast<size_t>(n));
        struct stat st {};
        r.folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        std::ifstream in(g_watched, std::ios::binary);
        r.watched.assign(std::istreambuf_iterator<char>(in), {});
        g_records->push_back(std::move(r));
    }
    return real(fd);
}

namespace pulpline::test {
namespace {

TEST(PrefsDurabilityTest, EachSaveSyncsItsOwnTemporaryFileThenTheFolderAfterTheRename) {
    const fs::path dir =
        fs::temp_directory_path() / ("pulpline_prefs_durability_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    Prefs p(file);
    p.SetInt("a", 1);

    std::vector<SyncRecord> records;
    g_watched = file;
    std::vector<std::string> temps;
    for (int value : {2, 3}) {
        records.clear();
        g_records = &records;
        p.SetInt("a", value);
        g_records = nullptr;
        SCOPED_TRACE(value);

        // The temporary file, in the same folder, synced while the saved file still held the old value.
        ASSERT_GE(records.size(), 2u);
        const SyncRecord& temp = records.front();
        EXPECT_FALSE(temp.folder);
        EXPECT_EQ(fs::path(temp.path).parent_path(), fs::canonical(dir));
        EXPECT_EQ(fs::path(temp.path).filename().string().rfind("prefs.json.tmp-", 0), 0u) << temp.path;
        EXPECT_NE(temp.watched.find("\"a\": " + std::to_string(value - 1)), std::string::npos);
        temps.push_back(temp.path);

        // Then the folder, once the new file has its name.
        const SyncRecord& folder = records.back();
        EXPECT_TRUE(folder.folder);
        EXPECT_EQ(fs::path(folder.path), fs::canonical(dir));
        EXPECT_NE(folder.watched.find("\"a\": " + std::to_string(value)), std::string::npos)
            << folder.watched;
    }
    EXPECT_NE(temps[0], temps[1]);  // a name of its own for every save
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline::test
