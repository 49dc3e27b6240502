// Prefs: the preferences store, integers by string key (keys are UTF-8). With a file path it is stored
// as one JSON object in that file and every write is saved at once, atomically: a temporary file of its
// own in the same folder, fsync, rename, fsync of the folder, so neither a crash nor a power cut leaves
// a half-written file. Each save holds an advisory lock ("<file>.lock") while it re-reads the file and
// puts this store's changes on top, so several copies of the game on one folder keep each other's
// changes; it also removes temporary files left by writers that were killed. A file that is a link
// stays one: the save is written atomically over the link's target, and the lock and the temporary
// files sit beside the target, so every path to one file shares them.
//
// A missing file means empty. A file that is not one JSON object of integers (whitespace around it),
// not a regular file, or larger than 1 MiB is set aside as "<file>.corrupt-N" (the newest few are kept)
// with a warning and the store starts empty; if it cannot be set aside it is left as it is and this run
// keeps its store in memory only. Without a path the store lives in memory only (tests).
//
// Where the file is only this run's copy of a store shared with other runs (the browser's IndexedDB,
// shared by every tab of the page), KeepChangesUntilStored makes the store keep its changes after a
// write until the host says they reached the shared store: the host refreshes the copy from the
// shared store, Resave puts the changes on top again, and the host stores the result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace pulpline {

class Prefs {
  public:
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;  // larger files are refused unread
    static constexpr int kCorruptCopies = 5;                  // set-aside copies kept, oldest dropped

    Prefs() = default;  // memory only
    explicit Prefs(std::filesystem::path file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    // A key that is not valid UTF-8 is refused with a warning and nothing changes.
    void SetInt(const std::string& key, int value);
    // Sets several keys in one save, so the file holds either all of them or none (a win's level id
    // and number). One key that is not valid UTF-8 refuses the whole set with a warning.
    void SetInts(std::initializer_list<std::pair<std::string, int>> values);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // This store's view: the file as last read under the lock, with this run's changes on top.
    const std::map<std::string, int>& values() const { return values_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // False when the last save failed (a warning was logged; the change is kept and saved again with
    // the next one).
    bool lastSaveOk() const { return lastSaveOk_; }
    // True when a corrupt file could not be set aside: it is left alone and nothing is written this run.
    bool memoryOnly() const { return memoryOnly_; }
    // Called after every write to the file with its outcome (the browser build stores the file then).
    void SetSavedHook(std::function<void(bool ok)> hook) { savedHook_ = std::move(hook); }

    // ---- a file that is a copy of a shared store ----
    void KeepChangesUntilStored(bool keep) { keepUntilStored_ = keep; }
    // Counts the changes made so far: a mark for MarkStored.
    uint64_t changeCount() const { return changes_; }
    // Re-reads the file and writes it again with the changes not yet stored on top (no hook call).
    // False when the write failed.
    bool Resave();
    // The changes up to `mark` reached the shared store: they are no longer put on top.
    void MarkStored(uint64_t mark);
    bool hasUnstoredChanges() const { return !pending_.empty() || clearedAt_ != 0; }

  private:
    // A change not yet saved (or, kept until stored, not yet in the shared store): a value to set, or
    // nullopt to erase, numbered by when it was made.
    struct Change {
        std::optional<int> value;
        uint64_t number = 0;
    };

    void Load();
    void Save(bool report = true);

    std::optional<std::filesystem::path> file_;
    std::map<std::string, int> values_;
    // Changes by key; `clearedAt_` (the change's number, 0 for none) erases all first.
    std::map<std::string, Change> pending_;
    uint64_t clearedAt_ = 0;
    uint64_t changes_ = 0;
    bool keepUntilStored_ = false;
    bool lastSaveOk_ = true;
    bool memoryOnly_ = false;
    std::function<void(bool)> savedHook_;
};

}  // namespace pulpline
