#include "engine/prefs/prefs.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace pulpline {

namespace fs = std::filesystem;

Prefs::Prefs(fs::path file) : file_(std::move(file)) { Load(); }

void Prefs::Load() {
    std::error_code ec;
    if (!fs::exists(*file_, ec)) return;
    std::ifstream in(*file_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string problem;
    if (!in.good() && !in.eof()) {
        problem = "cannot be read";
    } else {
        nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problem = "is not a JSON object";
        } else {
            std::map<std::string, int> loaded;
            for (auto& [key, value] : doc.items()) {
                // Unsigned numbers are checked as unsigned: above 2^63 they wrap to negatives as long long.
                constexpr long long lo = std::numeric_limits<int>::min(),
                                    hi = std::numeric_limits<int>::max();
                const bool fits = value.is_number_unsigned()
                                      ? value.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                      : value.is_number_integer() && value.get<long long>() >= lo &&
                                            value.get<long long>() <= hi;
                if (!fits) {
                    problem = "has a non-integer value under \"" + key + "\"";
                    break;
                }
                loaded[key] = value.get<int>();
            }
            if (problem.empty()) {
                values_ = std::move(loaded);
                return;
            }
        }
    }
    in.close();
    fs::path aside = *file_;
    aside += ".corrupt";
    fs::rename(*file_, aside, ec);
    Log::Warning("Preferences file " + file_->string() + " " + problem + "; set aside as " + aside.string() +
                 ", starting with empty preferences.");
}

void Prefs::Save() {
    if (!file_) return;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) doc[key] = value;
    const std::string text = doc.dump(2) + "\n";

    std::error_code ec;
    if (file_->has_parent_path()) fs::create_directories(file_->parent_path(), ec);
    fs::path temp = *file_;
    temp += ".tmp";
    bool ok = false;
    if (FILE* f = std::fopen(temp.c_str(), "wb")) {
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        ok = std::fflush(f) == 0 && ok;
#if defined(__unix__) || defined(__APPLE__)
        ok = ::fsync(fileno(f)) == 0 && ok;
#endif
        ok = std::fclose(f) == 0 && ok;
    }
    if (ok) {
        fs::rename(temp, *file_, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        Log::Warning("Could not save preferences to " + file_->string() +
                     "; progress is kept in memory only.");
    }
    lastSaveOk_ = ok;
    if (savedHook_) savedHook_(ok);
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
    values_[key] = value;
    Save();
}

void Prefs::DeleteKey(const std::string& key) {
    if (values_.erase(key)) Save();
}

void Prefs::DeleteAll() {
    values_.clear();
    Save();
}

}  // namespace pulpline
