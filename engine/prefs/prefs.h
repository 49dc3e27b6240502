// Prefs: the preferences store, integers by string key. With a file path it is stored as one JSON
// object in that file, written atomically (temporary file, flush, rename) on every write, so a crash
// never leaves a half-written file. A missing file means empty; an unreadable or corrupt file is set
// aside as "<file>.corrupt" with a warning and the store starts empty. Without a path it lives in
// memory only (tests).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace pulpline {

class Prefs {
  public:
    Prefs() = default;  // memory only
    explicit Prefs(std::filesystem::path file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::map<std::string, int>& values() const { return values_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // False when the last write to the file failed (a warning was logged; values stay in memory).
    bool lastSaveOk() const { return lastSaveOk_; }
    // Called after every write to the file with its outcome (the browser build stores the file then).
    void SetSavedHook(std::function<void(bool ok)> hook) { savedHook_ = std::move(hook); }

  private:
    void Load();
    void Save();

    std::optional<std::filesystem::path> file_;
    std::map<std::string, int> values_;
    bool lastSaveOk_ = true;
    std::function<void(bool)> savedHook_;
};

}  // namespace pulpline
