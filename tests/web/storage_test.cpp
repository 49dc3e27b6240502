// The browser stores the data folder after every preferences write through the store's saved hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace pulpline
