/*
 * Drives the preferences store through real files in a scratch folder and checks three things:
 * what the store reports, what lies on disk afterwards, and what it logged. The usual path is to
 * put bytes at the saved file's name, open a store, change a value, then open a second store on
 * the same path to see what was really saved. A log capture has to exist before the step whose
 * warnings it counts. Locks, size limits, links and leftover files are set up with system calls,
 * so the tests need a POSIX system.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "support/printable.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;

// The tests share only the folder and the file path held here; stores are made by the tests
// themselves, because many must put something on disk before the first load.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test programs running side by side out of each other's
        // folders. A process id can come round again, so leftovers under the same name are cleared
        // first.
        dir = fs::temp_directory_path() / ("pulpline_prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    // Runs after a failed ASSERT as well, so a test may return early without cleaning up.
    void TearDown() override { fs::remove_all(dir); }
    // Overwrites in place, with no lock and no rename, as a foreign program might. The stream is a
    // temporary, so it is flushed and closed before the next statement opens the file.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // A file that cannot be opened reads as an empty string, the same as an empty one; check for
    // existence separately where the difference matters.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path Slot(int n) const { return dir / ("prefs.json.corrupt-" + std::to_string(n)); }
    // Names in the folder other than the file itself and its lock.
    std::vector<std::string> Strays() const {
        // Directory order is unspecified, so compare the result with no more than one name, or
        // sort it first.
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name != "prefs.json" && name != "prefs.json.lock") names.push_back(name);
        }
        return names;
    }
    fs::path dir, file;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    {
        // The inner scope ends this store before the next one opens, so the values below can only
        // come from the file.
        Prefs p(file);
        EXPECT_EQ(p.GetInt("key_game_lvl", 1), 1);
        p.SetInt("key_game_lvl", 4);
        p.SetInt("key_gift_progress", 2);
    }
    Prefs again(file);
    EXPECT_EQ(again.GetInt("key_game_lvl", 1), 4);
    EXPECT_EQ(again.GetInt("key_gift_progress"), 2);
    EXPECT_TRUE(Strays().empty());
}

TEST_F(PrefsTest, DeleteAllEmptiesTheFileToo) {
    {
        Prefs p(file);
        p.SetInt("a", 1);
        p.DeleteAll();
        EXPECT_FALSE(p.HasKey("a"));
    }
    EXPECT_FALSE(Prefs(file).HasKey("a"));
}

TEST_F(PrefsTest, MissingFileMeansEmpty) {
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsTest, CorruptFilesAreSetAsideWithAWarning) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after an embedded NUL, which a plain literal would lose on
    // conversion to a string. Both long numbers are valid JSON integers but do not fit an int:
    // 99999999999 is above 2147483647, and 18446744073709551615 is the largest unsigned 64-bit
    // value.
    for (const std::string& text :
         {"{not json"s, "[1, 2]"s, "{\"a\": \"text\"}"s, "{\"a\": 1.5}"s, "{\"a\": 99999999999}"s,
          "{\"a\": 18446744073709551615}"s, "{\"a\": {\"b\": 1}}"s, "\"a\""s, ""s,
          // Anything after the object but whitespace: a zero-filled tail after a power cut, junk.
          "{\"a\": 1}\0"s, "{\"a\": 1}\0\0\0\0\0\0\0\0"s, "{\"a\": 1}\0junk"s, "{\"a\": 1} x"s,
          "{\"a\": 1}{}"s, "{\"a\": 1}\n\0"s}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        Write(text);
        // Opened before the store, so that a warning given during construction is caught.
        LogCapture log;
        Prefs p(file);
        EXPECT_TRUE(p.values().empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("set aside as " + Slot(1).string())) << log.lines().at(0).text;
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(Read(Slot(1)), text);
        p.SetInt("b", 3);  // the store works on
        EXPECT_EQ(Prefs(file).GetInt("b"), 3);
        // Both files go, so the next text finds slot 1 free and the fixed slot number in the
        // checks holds on every round.
        fs::remove(file);
        fs::remove(Slot(1));
    }
}

TEST_F(PrefsTest, TheKeyOfACorruptFileIsShownEscapedOnOneLine) {
    // DEL and C1 controls (U+0080 to U+009F) in a key, which JSON text itself leaves raw; found by
    // fuzz_prefs.
    Write(R"({"a\u007fb\u009ec\u001b[2J": "text"})");
    LogCapture log;
    Prefs p(file);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    const std::string& line = log.lines().at(0).text;
    EXPECT_TRUE(test::Printable(line)) << line;
    // The parser has already turned the escapes into real control characters, so the warning has
    // to escape them afresh. The c after 009e is a letter of the key, not a digit of the escape.
    EXPECT_NE(line.find("under \"a\\u007fb\\u009ec\\u001b[2J\""), std::string::npos) << line;
}

TEST_F(PrefsTest, WhitespaceAroundTheObjectIsFine) {
    // The values for b and c are the two ends of a 32-bit int; one step further would not fit.
    Write(" \n\t{\"a\": 1, \"b\": -2147483648, \"c\": 2147483647}\r\n\n  ");
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(p.values(), (std::map<std::string, int>{{"a", 1}, {"b", -2147483648}, {"c", 2147483647}}));
}

TEST_F(PrefsTest, EachCorruptFileIsKeptAsideUpToAFewTheOldestGoingFirst) {
    // Two more than are kept, so the first two must drop out. Slot n then holds text number files
    // - kCorruptCopies + n, which is n + 2: slot 1 has "{broken 3" and the last slot has the
    // newest.
    const int files = Prefs::kCorruptCopies + 2;
    for (int i = 1; i <= files; ++i) {
        Write("{broken " + std::to_string(i));
        LogCapture log;
        Prefs p(file);
        EXPECT_TRUE(log.Contains("set aside")) << i;
        // Puts a good file back in place, so each round spoils a file that the store itself had
        // saved.
        p.SetInt("a", i);
    }
    // The newest copies are kept, oldest in slot 1.
    for (int n = 1; n <= Prefs::kCorruptCopies; ++n)
        EXPECT_EQ(Read(Slot(n)), "{broken " + std::to_string(files - Prefs::kCorruptCopies + n)) << n;
    EXPECT_FALSE(fs::exists(Slot(Prefs::kCorruptCopies + 1)));
}

TEST_F(PrefsTest, ACorruptFileThatCannotBeSetAsideIsLeftAloneAndTheRunKeepsMemory) {
    // Every slot is taken by a folder with something in it: nothing can be moved or dropped.
    for (int n = 1; n <= Prefs::kCorruptCopies; ++n) fs::create_directories(Slot(n) / "in the way");
    // The object is never closed, so it cannot parse, yet a person could still read the level out
    // of it.
    Write("{\"key_game_lvl\": 7,");
    LogCapture log;
    Prefs p(file);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    const std::string warning = log.lines()[0].text;
    EXPECT_EQ(warning.find("set aside as"), std::string::npos) << warning;
    EXPECT_NE(warning.find("could not be set aside"), std::string::npos) << warning;
    EXPECT_NE(warning.find("memory"), std::string::npos) << warning;
    EXPECT_TRUE(p.memoryOnly());

    // None of these three changes, the delete included, may touch the file or warn again: the
    // count below is still the one warning from loading.
    p.SetInt("key_game_lvl", 8);
    p.DeleteAll();
    p.SetInt("key_gift_progress", 1);
    EXPECT_EQ(p.GetInt("key_gift_progress"), 1);
    EXPECT_EQ(Read(file), "{\"key_game_lvl\": 7,");  // the original is still there to be rescued
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(PrefsTest, OnlyRegularFilesAreOpened) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. They
        // return void, as ASSERT_EQ requires.
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& f) { fs::create_directories(f / "x"); }},
        {"link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(file);
        // A reader that blocks for ever is woken after a while so a failure cannot hang the suite.
        std::atomic<bool> done{false}, rescued{false};
        // Opening a fifo for reading blocks until a writer appears. The watchdog waits up to 300 ×
        // 10 ms, about 3 seconds, then opens the write end to release the reader and records that
        // it had to.
        std::thread watchdog([&] {
            for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Only the fifo can be released by a writer; for the other cases the thread just ends.
            if (done || std::string(c.name) != "fifo") return;
            rescued = true;
            const int fd = ::open(file.c_str(), O_WRONLY);
            if (fd >= 0) ::close(fd);
        });
        LogCapture log;
        {
            Prefs p(file);
            // Set straight after construction, so the watchdog times the load alone and not the
            // checks.
            done = true;
            EXPECT_TRUE(p.values().empty());
            EXPECT_TRUE(log.Contains("is not a regular file"))
                << (log.lines().empty() ? "" : log.lines()[0].text);
            EXPECT_TRUE(log.Contains("set aside"));
        }
        // The thread refers to locals of this round, so it must end before they do, and joining
        // also settles the value of rescued.
        watchdog.join();
        EXPECT_FALSE(rescued);
        // Looks at the name itself. A plain exists would follow a link and could report a dangling
        // one as gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        // The slot may now hold the non-empty folder, which a plain remove would refuse.
        fs::remove_all(Slot(1));
    }
}

TEST_F(PrefsTest, APrefsFileThatIsALinkStaysALinkAndItsTargetIsSaved) {
    // A player who keeps the file elsewhere (a synced folder) links to it: saves go to the target.
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "real.json";
    std::ofstream(target) << R"({"a": 1})";
    // A relative link is resolved from the folder it lies in, not from the working directory, so
    // the store has to find its target that way too.
    fs::create_symlink(fs::path("elsewhere") / "real.json", file);
    {
        Prefs p(file);
        EXPECT_EQ(p.GetInt("a"), 1);
        p.SetInt("b", 2);
        EXPECT_TRUE(p.lastSaveOk());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(fs::read_symlink(file), fs::path("elsewhere") / "real.json");
    // Opened by the target's own name, so this proves where the data went without going through
    // the link.
    const Prefs again(target);
    EXPECT_EQ(again.GetInt("a"), 1);
    EXPECT_EQ(again.GetInt("b"), 2);
    // Nothing left beside the link or the target but the locks.
    for (const fs::path& folder : {dir, dir / "elsewhere"})
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "prefs.json" || name == "elsewhere" || name == "real.json" ||
                        name.find(".lock") != std::string::npos)
                << name;
        }
}

TEST_F(PrefsTest, ALinkedFilesLockAndTemporariesSitBesideItsTarget) {
    // Every path to one file must share its lock, and a killed writer's temporary lies beside the
    // target, where the rename needs it.
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "real.json";
    std::ofstream(target) << R"({"a": 1})";
    for (const char* name : {"real.json.tmp-k1ll3d", "real.json.tmp"})
        std::ofstream(dir / "elsewhere" / name) << "{\"a\": ";
    fs::create_symlink(fs::path("elsewhere") / "real.json", file);
    const int fd = ::open((dir / "elsewhere" / "real.json.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so it also shuts out other descriptors in
    // this same process. That lets a thread stand in for another copy of the game. Closing the
    // descriptor releases it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::thread other([&] {
        // A copy of the game that opened the target by its own name saves meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream(target, std::ios::trunc) << R"({"a": 1, "b": 2})";
        ::close(fd);
    });
    // Opened while the lock is held and the target is about to be truncated and rewritten in
    // place; a store using some other lock file could read it half written.
    Prefs p(file);
    // Joined before the save, so b is certainly in the file by then and the expected result is a,
    // b and c.
    other.join();
    p.SetInt("c", 3);
    EXPECT_TRUE(p.lastSaveOk());
    auto names = [](const fs::path& folder) {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(folder)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(names(dir), (std::vector<std::string>{"elsewhere", "prefs.json"})) << "no lock beside the link";
    EXPECT_EQ(names(dir / "elsewhere"), (std::vector<std::string>{"real.json", "real.json.lock"}));
    EXPECT_EQ(Prefs(target).values(), (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(PrefsTest, FilesOverOneMebibyteAreRefusedUnread) {
    // A valid object, padded with whitespace: exactly the limit is read, one byte more is not.
    const std::string object = "{\"a\": 1}";
    // The object takes 8 bytes, so the padding brings the file to the limit exactly.
    Write(object + std::string(Prefs::kMaxFileBytes - object.size(), ' '));
    {
        LogCapture log;
        EXPECT_EQ(Prefs(file).GetInt("a"), 1);
        EXPECT_TRUE(log.lines().empty());
    }
    Write(object + std::string(Prefs::kMaxFileBytes - object.size() + 1, ' '));
    LogCapture log;
    Prefs p(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_TRUE(log.Contains("larger than 1 MiB"));
    // The refused file is moved aside whole, not cut to the limit.
    EXPECT_EQ(fs::file_size(Slot(1)), Prefs::kMaxFileBytes + 1);
}

TEST_F(PrefsTest, KeysThatAreNotUtf8AreRefusedWithAWarning) {
    Prefs(file).SetInt("key_game_lvl", 4);
    // In order: a byte UTF-8 never uses, a lead byte with nothing after it, an overlong form, a
    // surrogate, a code point above U+10FFFF, and a three-byte sequence cut short. The last adds
    // control characters, so the warning has to escape more than the bad byte.
    for (const char* key :
         {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x7f\x1b[2J\xff"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(key)));
        // The refusal must be the same for a store with no file behind it.
        for (bool withFile : {true, false}) {
            Prefs p = withFile ? Prefs(file) : Prefs();
            LogCapture log;
            EXPECT_NO_THROW(p.SetInt(key, 1));
            EXPECT_FALSE(p.HasKey(key));
            EXPECT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_TRUE(log.Contains("not valid UTF-8"));
            EXPECT_TRUE(test::Printable(log.lines().at(0).text)) << log.lines().at(0).text;
            // A refused key is not a failed save, so the state of the last save stays good.
            EXPECT_TRUE(p.lastSaveOk());
        }
    }
    EXPECT_EQ(Prefs(file).values(), (std::map<std::string, int>{{"key_game_lvl", 4}}));
}

TEST_F(PrefsTest, SeveralKeysAreSetInOneSaveOrNotAtAll) {
    Prefs p(file);
    p.SetInt("kept", 1);
    int saves = 0;
    // Counts successful saves only: a failed one would add 0.
    p.SetSavedHook([&](bool ok) { saves += ok; });
    p.SetInts({{"key_game_levl_index", 3}, {"key_game_lvl", 4}, {"kept", 2}});
    EXPECT_EQ(saves, 1);
    const std::map<std::string, int> all = {{"key_game_levl_index", 3}, {"key_game_lvl", 4}, {"kept", 2}};
    EXPECT_EQ(Prefs(file).values(), all);
    // One bad key refuses the whole set: none of it is stored, nothing is written.
    LogCapture log;
    // The valid key comes first with a new value, so a store that applied keys one by one would be
    // caught with 9 in place of 3.
    p.SetInts({{"key_game_levl_index", 9}, {"\xff", 1}});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(p.values(), all);
    EXPECT_EQ(Prefs(file).values(), all);
    // An empty set changes nothing and must not cost a save.
    p.SetInts({});
    EXPECT_EQ(saves, 1);
}

TEST_F(PrefsTest, AnyUtf8KeyRoundTrips) {
    using namespace std::string_literals;
    const std::map<std::string, int> keys = {{""s, 1},
                                             {"a\0b"s, 2},
                                             {"\"quoted\" \\ back\n"s, 3},
                                             {"\u00e9t\u00e9 \u043a\u043b\u044e\u0447"s, 4},
                                             {"\U0001F34A"s, 5},
                                             {"\x7f\x01"s, 6}};
    {
        Prefs p(file);
        for (auto& [key, value] : keys) p.SetInt(key, value);
    }
    LogCapture log;
    // Comparing the whole map also shows that no key was cut at a NUL or merged with another.
    EXPECT_EQ(Prefs(file).values(), keys);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsTest, AnUnwritableFolderKeepsValuesInMemoryAndWarns) {
    Write("{}");
    fs::path blocked = dir / "blocked";
    // A path beneath a regular file cannot be opened or created by any user, while permission bits
    // would not stop a test run as root.
    std::ofstream(blocked) << "a file where a folder should be";
    LogCapture log;
    Prefs p(blocked / "prefs.json");
    p.SetInt("a", 5);
    EXPECT_EQ(p.GetInt("a"), 5);
    EXPECT_FALSE(p.lastSaveOk());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// Runs `body` with writes limited to `bytes` per file (the write fails with EFBIG instead of a signal).
template <class F>
void WithFileSizeLimit(rlim_t bytes, F body) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Only the soft limit is lowered. Raising it again up to the untouched hard limit needs no
    // privilege.
    limited.rlim_cur = bytes;
    // Must come before the limit: the default action of SIGXFSZ ends the process.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit covers the whole process, so keep the body short. It must not throw, because the
    // restoring below is ordinary code; a failed ASSERT inside it only leaves the lambda.
    body();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
}

TEST_F(PrefsTest, AFailedWriteLeavesTheSavedFileAsItWasAndIsRetriedByTheNextSave) {
    Prefs(file).SetInt("key_game_lvl", 4);
    const std::string saved = Read(file);
    Prefs p(file);
    LogCapture log;
    // Even one key with its quotes is longer than 8 bytes, so both saves fail partway through
    // their write and each gives its own warning.
    WithFileSizeLimit(8, [&] {
        p.SetInt("key_game_lvl", 5);
        p.SetInt("key_gift_progress", 2);
    });
    EXPECT_FALSE(p.lastSaveOk());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(Read(file), saved);
    // The half-written temporary file must be gone as well.
    EXPECT_TRUE(Strays().empty());
    EXPECT_EQ(p.GetInt("key_game_lvl"), 5);

    // Once the disk takes writes again, nothing this run changed is lost.
    p.SetInt("first_game", 0);
    // This save sets only first_game, yet the file must also gain the 5 and the 2 that failed to
    // reach it before.
    EXPECT_TRUE(p.lastSaveOk());
    EXPECT_EQ(Prefs(file).values(),
              (std::map<std::string, int>{{"first_game", 0}, {"key_game_lvl", 5}, {"key_gift_progress", 2}}));
}

TEST_F(PrefsTest, TwoStoresOnOneFileKeepEachOthersChanges) {
    // Both stores open before anything is saved, so each begins with an empty view. If b wrote
    // just its own view, key_game_lvl would vanish from the file.
    Prefs a(file), b(file);
    a.SetInt("key_game_lvl", 2);
    b.SetInt("key_gift_progress", 1);
    a.SetInt("first_game", 0);
    EXPECT_EQ(Prefs(file).values(),
              (std::map<std::string, int>{{"first_game", 0}, {"key_game_lvl", 2}, {"key_gift_progress", 1}}));
    // Each store sees the other's changes once it has saved.
    EXPECT_EQ(a.GetInt("key_gift_progress"), 1);
    // Deletes a key that the other store had set, so a deletion too must act on the shared file
    // and not only on a store's own changes.
    b.DeleteKey("key_game_lvl");
    EXPECT_EQ(Prefs(file).values(),
              (std::map<std::string, int>{{"first_game", 0}, {"key_gift_progress", 1}}));
    a.DeleteAll();
    EXPECT_TRUE(Prefs(file).values().empty());
}

TEST_F(PrefsTest, AFileSpoiltWhileTheGameRunsIsSetAsideAtTheNextSaveAndThisRunsViewSaved) {
    Prefs p(file);
    p.SetInt("key_game_lvl", 3);
    // The explicit length is needed because the literal would otherwise end at its first NUL: 19
    // bytes of JSON plus 3 zero bytes make 22.
    const std::string spoilt("{\"key_game_lvl\": 3}\0\0\0", 22);  // a zero-filled tail
    Write(spoilt);
    {
        LogCapture log;
        p.SetInt("key_gift_progress", 1);
        EXPECT_TRUE(log.Contains("set aside as " + Slot(1).string()));
        // The 3 comes from the running store's memory, since the spoilt file no longer counts as a
        // source.
        EXPECT_EQ(Prefs(file).values(),
                  (std::map<std::string, int>{{"key_game_lvl", 3}, {"key_gift_progress", 1}}));
        EXPECT_EQ(Read(Slot(1)), spoilt);
    }
    // When it cannot be set aside either, it is left for rescue and nothing more is written.
    for (int n = 1; n <= Prefs::kCorruptCopies; ++n) {
        // Slot 1 holds the file set aside above, and a folder cannot be made where a file stands.
        fs::remove(Slot(n));
        fs::create_directories(Slot(n) / "in the way");
    }
    Write("{junk");
    LogCapture log;
    p.SetInt("key_game_lvl", 4);
    EXPECT_TRUE(log.Contains("could not be set aside"));
    EXPECT_TRUE(p.memoryOnly());
    p.SetInt("key_game_lvl", 5);
    EXPECT_EQ(p.GetInt("key_game_lvl"), 5);
    EXPECT_EQ(Read(file), "{junk");
}

TEST_F(PrefsTest, ASaveWaitsForAnotherCopyHoldingTheLock) {
    Prefs p(file);
    p.SetInt("a", 1);
    // Opened without O_CREAT, so this also requires that the save above left its lock file in
    // place.
    const int fd = ::open((dir / "prefs.json.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::thread other([&] {
        // The other copy saves meanwhile, then lets go.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Write("{\"a\": 1, \"b\": 2}");
        ::close(fd);
    });
    // Has to wait about 100 ms for the lock and read the file after getting it. A save that had
    // read the file before waiting would write back a and c and lose b.
    p.SetInt("c", 3);
    other.join();
    EXPECT_TRUE(p.lastSaveOk());
    EXPECT_EQ(Prefs(file).values(), (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_F(PrefsTest, TemporaryFilesLeftByAKilledWriterAreRemovedByTheNext) {
    Prefs(file).SetInt("a", 1);
    for (const char* name : {"prefs.json.tmp", "prefs.json.tmp-k1ll3d", "prefs.json.tmp-Zz09aB"})
        std::ofstream(dir / name) << "{\"a\": ";
    // Contains .tmp- but does not start with the saved file's name, so a clean-up matching too
    // loosely would delete it.
    std::ofstream(dir / "other.tmp-keep") << "not ours";
    Prefs p(file);
    p.SetInt("a", 2);
    // Checked after both the load and the save, so the test does not fix which of them cleans up.
    EXPECT_EQ(Strays(), std::vector<std::string>{"other.tmp-keep"});
    EXPECT_EQ(Prefs(file).GetInt("a"), 2);
}

}  // namespace
}  // namespace pulpline::test
