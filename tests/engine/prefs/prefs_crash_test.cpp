// Saves under fire: a writer killed with SIGKILL at random moments, and several copies of the game
// writing one folder at once. The saved file must always be a whole one, and no win may be lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/prefs/prefs.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path FreshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("pulpline_prefs_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The file as a reader without the lock sees it: nullopt unless it is one whole JSON object of integers.
std::optional<std::map<std::string, int>> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::map<std::string, int>{};  // not there (yet)
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find('\0') != std::string::npos) return std::nullopt;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    std::map<std::string, int> values;
    for (auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) return std::nullopt;
        values[key] = value.get<int>();
    }
    return values;
}

int CountTemporaries(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
    return n;
}

// Shared between the test and the writers it forks.
struct Progress {
    std::atomic<int> started;   // the value being saved
    std::atomic<int> finished;  // the last value whose save returned
};

template <class T>
T* SharedPage() {
    void* p = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) T();
}

// Forks a child running `body`, which must end with _exit. The child dies with the test.
template <class F>
pid_t Fork(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        body();
        ::_exit(3);
    }
    return pid;
}

constexpr int kFillers = 100;  // a file of a few kilobytes, like a long-played game's

bool HasTemporary(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

ino_t InodeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(PrefsCrashTest, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNewNeverATornOne) {
    const fs::path dir = FreshDir("crash"), file = dir / "prefs.json";
    std::map<std::string, int> fillers;
    for (int i = 0; i < kFillers; ++i) fillers["filler_" + std::to_string(i)] = i * 7919;
    std::ofstream(file) << nlohmann::json(fillers).dump(2);
    Progress* progress = SharedPage<Progress>();
    ASSERT_NE(progress, nullptr);

    std::mt19937 random(20240611);
    int kills = 0, inWrite = 0, afterRename = 0, counter = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);  // a safety cap; usually a few seconds
    std::chrono::microseconds saveTime{500};                        // refined as the writers run
    while (kills < 200 || inWrite < 20 || afterRename < 20) {
        if (Clock::now() > deadline) break;
        progress->started = progress->finished = counter;
        const ino_t before = InodeOf(file);
        const pid_t pid = Fork([&] {
            Prefs p(file);
            for (int next = p.GetInt("counter") + 1;; ++next) {
                progress->started = next;
                p.SetInt("counter", next);
                progress->finished = next;
            }
        });
        ASSERT_GT(pid, 0);
        // Let it load and start saving, then strike: at a random moment in the next few saves, as soon
        // as its temporary file appears, or as soon as the rename has replaced the file.
        const auto waitStart = Clock::now();
        auto waiting = [&] { return Clock::now() - waitStart < std::chrono::seconds(2); };
        while (progress->started == counter && waiting()) std::this_thread::yield();
        const auto firstSave = Clock::now();
        const int startedAt = progress->started;
        switch (kills % 3) {
            case 0:
                std::this_thread::sleep_for(std::chrono::microseconds(
                    std::uniform_int_distribution<long>(0, 3 * saveTime.count())(random)));
                break;
            case 1:
                while (!HasTemporary(dir) && waiting()) {
                }
                break;
            case 2:
                while (InodeOf(file) == before && waiting()) {
                }
                break;
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        ++kills;
        const int saves = progress->finished - startedAt + 1;
        if (saves > 1)
            saveTime =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - firstSave) / saves;

        const std::optional<std::map<std::string, int>> now = ReadWhole(file);
        ASSERT_TRUE(now) << "torn file after kill " << kills;
        const int started = progress->started, finished = progress->finished;
        ASSERT_TRUE(now->count("counter") || counter == 0);
        const int saved = now->count("counter") ? now->at("counter") : 0;
        ASSERT_TRUE(saved == started || saved == finished)
            << "kill " << kills << ": file holds " << saved << ", saving " << started << ", saved "
            << finished;
        std::map<std::string, int> expected = fillers;
        if (saved) expected["counter"] = saved;
        ASSERT_EQ(*now, expected);

        const int temps = CountTemporaries(dir);
        ASSERT_LE(temps, 1) << "temporary files pile up";
        if (temps == 1) ++inWrite;
        if (temps == 0 && saved == started && finished < started) ++afterRename;
        counter = saved;
    }
    RecordProperty("kills", kills);
    RecordProperty("killedDuringTheWrite", inWrite);
    RecordProperty("killedAfterTheRename", afterRename);
    EXPECT_GE(kills, 200);
    EXPECT_GE(inWrite, 10) << "kills landed in the temporary file's write too rarely";
    EXPECT_GE(afterRename, 10) << "kills landed between the rename and the end of the save too rarely";

    // The next writer cleans up after the last one killed.
    Prefs(file).SetInt("counter", counter + 1);
    EXPECT_EQ(CountTemporaries(dir), 0);
    ::munmap(progress, sizeof(Progress));
    fs::remove_all(dir);
}

TEST(PrefsCrashTest, AWinKilledAtAnyMomentSavesItsLevelIdAndNumberTogetherOrNeither) {
    // A win saves the next level id and the next number as one set; a kill anywhere in the save may
    // leave the old pair or the new one, never the id of one and the number of the other.
    const fs::path dir = FreshDir("win"), file = dir / "prefs.json";
    const std::string id = "key_game_levl_index", number = "key_game_lvl";
    std::map<std::string, int> fillers;
    for (int i = 0; i < kFillers; ++i) fillers["filler_" + std::to_string(i)] = i;
    std::ofstream(file) << nlohmann::json(fillers).dump(2);
    Progress* progress = SharedPage<Progress>();
    ASSERT_NE(progress, nullptr);

    std::mt19937 random(20240612);
    constexpr int kKills = 1000;
    int kills = 0, torn = 0, counter = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(120);  // a safety cap
    std::chrono::microseconds saveTime{500};
    while (kills < kKills && Clock::now() < deadline) {
        progress->started = progress->finished = counter;
        const pid_t pid = Fork([&] {
            Prefs p(file);
            for (int next = p.GetInt(id) + 1;; ++next) {
                progress->started = next;
                p.SetInts({{id, next}, {number, next + 1}});
                progress->finished = next;
            }
        });
        ASSERT_GT(pid, 0);
        const auto waitStart = Clock::now();
        auto waiting = [&] { return Clock::now() - waitStart < std::chrono::seconds(2); };
        while (progress->started == counter && waiting()) std::this_thread::yield();
        const auto firstSave = Clock::now();
        const int startedAt = progress->started;
        // Spread over the save window: anywhere in the next two saves, or as its temporary file appears.
        if (kills % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, 2 * saveTime.count())(random)));
        } else {
            while (!HasTemporary(dir) && waiting()) {
            }
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ++kills;
        const int saves = progress->finished - startedAt + 1;
        if (saves > 1)
            saveTime =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - firstSave) / saves;

        const std::optional<std::map<std::string, int>> now = ReadWhole(file);
        ASSERT_TRUE(now) << "torn file after kill " << kills;
        const bool hasId = now->count(id) != 0, hasNumber = now->count(number) != 0;
        if (hasId != hasNumber || (hasId && now->at(number) != now->at(id) + 1)) ++torn;
        const int saved = hasId ? now->at(id) : 0;
        EXPECT_TRUE(saved == progress->started || saved == progress->finished);
        counter = saved;
    }
    RecordProperty("kills", kills);
    EXPECT_EQ(kills, kKills);
    EXPECT_EQ(torn, 0) << "of " << kills << " kills";
    ::munmap(progress, sizeof(Progress));
    fs::remove_all(dir);
}

TEST(PrefsCrashTest, ThreeCopiesOfTheGameSavingAtOnceNeverShowAHalfFileNorLoseAWin) {
    const fs::path dir = FreshDir("writers"), file = dir / "prefs.json";
    constexpr int kWriters = 3, kWins = 150;
    pid_t pids[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        pids[w] = Fork([&, w] {
            const std::string key = "wins_" + std::to_string(w);
            LogCapture log;
            Prefs p(file);
            for (int i = 1; i <= kWins; ++i) {
                p.SetInt(key, i);
                // A game starting now reads a whole file holding this win.
                if (i % 10 == 0 && Prefs(file).GetInt(key) != i) ::_exit(1);
            }
            ::_exit(log.lines().empty() && p.lastSaveOk() ? 0 : 2);
        });
        ASSERT_GT(pids[w], 0);
    }
    // Read as fast as possible while they write: every read is whole, and no count ever goes back.
    int reads = 0, torn = 0, wentBack = 0, running = kWriters;
    std::map<std::string, int> highest;
    int status[kWriters] = {};
    while (running > 0) {
        const std::optional<std::map<std::string, int>> now = ReadWhole(file);
        ++reads;
        if (!now) {
            ++torn;
        } else {
            for (auto& [key, value] : *now) {
                if (value < highest[key]) ++wentBack;
                highest[key] = std::max(highest[key], value);
            }
        }
        for (int w = 0; w < kWriters; ++w)
            if (pids[w] > 0 && ::waitpid(pids[w], &status[w], WNOHANG) == pids[w]) {
                pids[w] = 0;
                --running;
            }
    }
    RecordProperty("reads", reads);
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_TRUE(WIFEXITED(status[w])) << w;
        EXPECT_EQ(WEXITSTATUS(status[w]), 0) << "writer " << w << " saw a lost win or a warning";
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(wentBack, 0);
    LogCapture log;
    EXPECT_EQ(Prefs(file).values(),
              (std::map<std::string, int>{{"wins_0", kWins}, {"wins_1", kWins}, {"wins_2", kWins}}));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(CountTemporaries(dir), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline::test
