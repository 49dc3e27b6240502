// The browser stores the data folder after every preferences write through the store's saved hook, and
// each tab's file is only its copy of the shared store: a tab's changes stay pending until the shared
// store has them, so a save on a refreshed copy never drops another tab's keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/prefs/prefs.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

TEST(PrefsSavedHookTest, EveryWriteToTheFileIsReportedWithItsOutcome) {
    const fs::path dir = fs::temp_directory_path() / "pulpline_saved_hook";
    fs::remove_all(dir);
    std::vector<bool> saves;
    {
        Prefs prefs(dir / "prefs.json");
        prefs.SetSavedHook([&](bool ok) { saves.push_back(ok); });
        prefs.SetInt("key_gift_progress", 2);
        prefs.DeleteKey("key_gift_progress");
        // Absent here, but another copy of the game may have saved it since: the file is written.
        prefs.DeleteKey("never_set");
        prefs.DeleteAll();
    }
    EXPECT_EQ(saves, (std::vector<bool>{true, true, true, true}));

    // A store that cannot write reports the failure (and its warning is logged).
    fs::create_directories(dir);
    const fs::path blocker = dir / "not_a_folder";
    { std::ofstream(blocker) << "x"; }
    saves.clear();
    {
        LogCapture log;
        Prefs prefs(blocker / "prefs.json");
        prefs.SetSavedHook([&](bool ok) { saves.push_back(ok); });
        prefs.SetInt("key_game_lvl", 3);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    EXPECT_EQ(saves, (std::vector<bool>{false}));
    fs::remove_all(dir);
}

TEST(PrefsSavedHookTest, AStoreInMemoryHasNothingToReport) {
    Prefs prefs;
    int calls = 0;
    prefs.SetSavedHook([&](bool) { ++calls; });
    prefs.SetInt("first_game", 0);
    prefs.DeleteAll();
    EXPECT_EQ(calls, 0);
}

// Two tabs, each with its own copy of the shared store, saving as the page does: refresh the copy from
// the shared store, put this tab's unstored changes on top, store the copy.
class SharedStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Store(Prefs& tab) {
        const fs::path copy = *tab.file();
        if (fs::exists(shared)) fs::copy_file(shared, copy, fs::copy_options::overwrite_existing);
        const uint64_t mark = tab.changeCount();
        ASSERT_TRUE(tab.Resave());
        fs::copy_file(copy, shared, fs::copy_options::overwrite_existing);
        tab.MarkStored(mark);
    }
    std::map<std::string, int> Stored() { return Prefs(dir / "check.json").values(); }
    std::map<std::string, int> StoredFrom(const fs::path& file) {
        fs::copy_file(file, dir / "check.json", fs::copy_options::overwrite_existing);
        return Stored();
    }

    // One folder per test and process: ctest runs the two at once.
    const fs::path dir = fs::temp_directory_path() /
                         ("pulpline_shared_store_" +
                          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                          std::to_string(::getpid()));
    const fs::path shared = dir / "shared.json";
};

TEST_F(SharedStoreTest, EachTabKeepsTheOthersKeys) {
    Prefs a(dir / "a" / "prefs.json"), b(dir / "b" / "prefs.json");
    a.KeepChangesUntilStored(true);
    b.KeepChangesUntilStored(true);
    // Tab a wins a level; tab b, opened before, switches the sound off.
    a.SetInt("key_game_lvl", 2);
    a.SetInt("key_gift_progress", 1);
    Store(a);
    EXPECT_FALSE(a.hasUnstoredChanges());
    b.SetInt("key_settings_sound", 0);
    EXPECT_TRUE(b.hasUnstoredChanges());
    Store(b);
    const std::map<std::string, int> want{
        {"key_game_lvl", 2}, {"key_gift_progress", 1}, {"key_settings_sound", 0}};
    EXPECT_EQ(StoredFrom(shared), want);
    EXPECT_EQ(b.values(), want) << "the refreshed copy is the tab's view from then on";

    // A stored change is not put on top again: a's later save keeps b's newer level.
    b.SetInt("key_game_lvl", 3);
    Store(b);
    a.SetInt("key_settings_haptics", 1);
    Store(a);
    EXPECT_EQ(StoredFrom(shared).at("key_game_lvl"), 3);
    // Deletions and a reset travel the same way.
    a.DeleteKey("key_settings_haptics");
    Store(a);
    EXPECT_EQ(StoredFrom(shared).count("key_settings_haptics"), 0u);
    b.DeleteAll();
    b.SetInt("key_game_lvl", 1);
    Store(b);
    EXPECT_EQ(StoredFrom(shared), (std::map<std::string, int>{{"key_game_lvl", 1}}));
}

TEST_F(SharedStoreTest, ChangesMadeWhileAStoreIsOnItsWayStayPending) {
    Prefs a(dir / "a" / "prefs.json");
    a.KeepChangesUntilStored(true);
    a.SetInt("key_game_lvl", 2);
    const uint64_t mark = a.changeCount();
    ASSERT_TRUE(a.Resave());
    fs::copy_file(*a.file(), shared);
    a.SetInt("key_gift_progress", 1);  // while the store runs
    a.MarkStored(mark);
    EXPECT_TRUE(a.hasUnstoredChanges());
    // The shared store is refreshed from elsewhere before the next store: the change still lands.
    { std::ofstream(shared) << R"({"key_game_lvl": 5})"; }
    Store(a);
    EXPECT_EQ(StoredFrom(shared),
              (std::map<std::string, int>{{"key_game_lvl", 5}, {"key_gift_progress", 1}}));
    // Without the mode a written change is done with.
    Prefs c(dir / "c.json");
    c.SetInt("x", 1);
    EXPECT_FALSE(c.hasUnstoredChanges());
}

}  // namespace
}  // namespace pulpline
