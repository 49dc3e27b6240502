#include "engine/prefs/prefs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/io/atomic_write.h"
#include "engine/io/bounded_read.h"
#include "engine/log/escaped.h"
#include "engine/log/log.h"

namespace pulpline {

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int>;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): what JSON can hold.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (s.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// Takes one JSON object of integers and nothing else, in one pass and without building a document, so
// a hostile file costs no more than its length.
class ObjectOfIntegers {
  public:
    using json = nlohmann::json;
    explicit ObjectOfIntegers(Values& out) : out_(out) {}
    const std::string& problem() const { return problem_; }

    bool null() { return NotInteger(); }
    bool boolean(bool) { return NotInteger(); }
    bool number_integer(json::number_integer_t v) {
        if (depth_ != 1) return NotInteger();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return NotInteger();
        out_[key_] = static_cast<int>(v);
        return true;
    }
    bool number_unsigned(json::number_unsigned_t v) {
        // Checked as unsigned: above 2^63 it would wrap to a negative as a signed number.
        if (depth_ != 1 || v > static_cast<json::number_unsigned_t>(std::numeric_limits<int>::max()))
            return NotInteger();
        out_[key_] = static_cast<int>(v);
        return true;
    }
    bool number_float(json::number_float_t, const std::string&) { return NotInteger(); }
    bool string(std::string&) { return NotInteger(); }
    bool binary(json::binary_t&) { return NotInteger(); }
    bool start_object(size_t) {
        if (depth_ != 0) return NotInteger();
        depth_ = 1;
        return true;
    }
    bool key(std::string& k) {
        key_ = k;
        return true;
    }
    bool end_object() {
        depth_ = 2;
        return true;
    }
    bool start_array(size_t) { return NotInteger(); }
    bool end_array() { return NotInteger(); }
    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception&) {
        if (problem_.empty()) problem_ = "is not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

  private:
    bool NotInteger() {
        if (depth_ != 1) {
            problem_ = "is not a JSON object";
        } else {
            // The key as JSON text, cut short: it came from the file and may be long or hold controls.
            // JSON leaves DEL and the C1 controls as they are, so the text is escaped once more.
            const std::string shown = key_.size() > 40 ? key_.substr(0, 40) + "..." : key_;
            problem_ = "has a non-integer value under " +
                       Escaped(json(shown).dump(-1, ' ', false, json::error_handler_t::replace));
        }
        return false;
    }

    Values& out_;
    std::string key_, problem_;
    int depth_ = 0;  // 0 before the object, 1 inside it, 2 after it
};

bool ParseText(const std::string& text, Values& out, std::string& problem) {
    // The JSON reader takes a NUL byte for the end of the text; a zero-filled tail must not pass.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        problem = "has a NUL byte (at byte " + std::to_string(nul) + ")";
        return false;
    }
    Values values;
    ObjectOfIntegers reader(values);
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true)) {
        problem = reader.problem().empty() ? "is not a JSON object" : reader.problem();
        return false;
    }
    out = std::move(values);
    return true;
}

struct FileRead {
    enum class Kind { Missing, Ok, Refused } kind = Kind::Missing;
    Values values;
    std::string problem;
};

FileRead ReadFile(const fs::path& file) {
    FileRead r;
    std::string text;
    const FileReadResult read = ReadFileBounded(file, Prefs::kMaxFileBytes, text);
    switch (read.status) {
        case FileReadStatus::Ok:
            r.kind = ParseText(text, r.values, r.problem) ? FileRead::Kind::Ok : FileRead::Kind::Refused;
            return r;
        case FileReadStatus::Missing:
            r.kind = FileRead::Kind::Missing;
            return r;
        case FileReadStatus::Folder:
        case FileReadStatus::SpecialFile:
            // Never opened: reading a FIFO or a device can block for ever or never end.
            r.problem = "is not a regular file";
            break;
        case FileReadStatus::TooLarge:
        case FileReadStatus::GrewTooLarge:
            r.problem = "is larger than 1 MiB";
            break;
        case FileReadStatus::Unreadable:
            r.problem = "cannot be read (" + ErrnoText(read.error) + ")";
            break;
    }
    r.kind = FileRead::Kind::Refused;
    return r;
}

fs::path Sibling(const fs::path& file, const std::string& suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The advisory lock every save holds from re-reading the file to renaming the new one into place.
class FileLock {
  public:
    enum class State { Held, Unsupported, Busy };

    explicit FileLock(const fs::path& file) {
        fd_ = ::open(Sibling(file, ".lock").c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd_ < 0) return;  // a folder we cannot write: the save will fail on its own
        // Another copy holds it only for one save; give up after a while rather than hang the game.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                state_ = State::Held;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locks on this file system
            if (std::chrono::steady_clock::now() > giveUp) {
                state_ = State::Busy;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }

  private:
    int fd_ = -1;
    State state_ = State::Unsupported;
};

// Temporary files are only ever written under the lock, so any found while holding it belong to a
// writer that died before its rename. They sit beside the file a save replaces: a link's target.
void RemoveStaleTemporaries(const fs::path& target) {
    const std::string legacy = target.filename().string() + ".tmp";
    const std::string prefix = target.filename().string() + std::string(kAtomicTemporaryInfix);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != legacy && name.rfind(prefix, 0) != 0) continue;
        std::error_code ignored;
        if (fs::is_regular_file(it->symlink_status(ignored))) fs::remove(it->path(), ignored);
    }
}

fs::path CorruptSlot(const fs::path& file, int n) { return Sibling(file, ".corrupt-" + std::to_string(n)); }

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Moves the file to the next free slot, making room by dropping the oldest copy when all are taken.
// Returns the slot, or nullopt with the reason in `why`.
std::optional<fs::path> SetAside(const fs::path& file, std::string& why) {
    std::error_code ec;
    int highest = 0;
    for (int n = 1; n <= Prefs::kCorruptCopies; ++n)
        if (Exists(CorruptSlot(file, n))) highest = n;
    if (highest == Prefs::kCorruptCopies) {
        const fs::path oldest = CorruptSlot(file, 1);
        if (Exists(oldest) && !fs::remove(oldest, ec)) {
            why = "cannot remove the oldest copy " + Escaped(oldest.string()) + ": " + ec.message();
            return std::nullopt;
        }
        for (int n = 2; n <= Prefs::kCorruptCopies; ++n) {
            if (!Exists(CorruptSlot(file, n))) continue;
            fs::rename(CorruptSlot(file, n), CorruptSlot(file, n - 1), ec);
            if (ec) {
                why = "cannot move " + Escaped(CorruptSlot(file, n).string()) + ": " + ec.message();
                return std::nullopt;
            }
        }
        highest = Prefs::kCorruptCopies - 1;
    }
    const fs::path slot = CorruptSlot(file, highest + 1);
    fs::rename(file, slot, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    return slot;
}

std::string Serialize(const Values& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values) doc[key] = value;
    // Keys are checked on the way in; never throw out of a save whatever reached the map.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

Prefs::Prefs(fs::path file) : file_(std::move(file)) { Load(); }

void Prefs::Load() {
    // A link's lock and temporaries sit beside its target, so every path to one file shares them.
    const fs::path target = WriteTargetOf(*file_);
    FileLock lock(target);
    if (lock.state() == FileLock::State::Held) RemoveStaleTemporaries(target);
    FileRead read = ReadFile(*file_);
    if (read.kind == FileRead::Kind::Ok) values_ = std::move(read.values);
    if (read.kind != FileRead::Kind::Refused) return;

    std::string why;
    if (const std::optional<fs::path> slot = SetAside(*file_, why)) {
        Log::Warning("Preferences file " + Escaped(file_->string()) + " " + read.problem + "; set aside as " +
                     Escaped(slot->string()) + ", starting with empty preferences.");
    } else {
        memoryOnly_ = true;
        Log::Warning("Preferences file " + Escaped(file_->string()) + " " + read.problem +
                     "; it could not be set aside (" + why +
                     "), so it is left as it is and this run keeps its preferences in memory only.");
    }
}

void Prefs::Save(bool report) {
    auto applyPending = [this](Values& values) {
        if (clearedAt_) values.clear();
        for (auto& [key, change] : pending_) {
            if (change.value) {
                values[key] = *change.value;
            } else {
                values.erase(key);
            }
        }
    };
    if (!file_ || memoryOnly_) {
        applyPending(values_);
        pending_.clear();
        clearedAt_ = 0;
        return;
    }

    std::error_code ec;
    if (file_->has_parent_path()) fs::create_directories(file_->parent_path(), ec);
    std::string why;
    bool ok = false;
    {
        const fs::path target = WriteTargetOf(*file_);
        FileLock lock(target);
        if (lock.state() == FileLock::State::Busy) {
            why = "another copy of the game holds " + Escaped(Sibling(target, ".lock").string());
        } else {
            if (lock.state() == FileLock::State::Held) RemoveStaleTemporaries(target);
            // Start from the file as it is now, so changes saved by another copy since are kept.
            FileRead read = ReadFile(*file_);
            if (read.kind == FileRead::Kind::Ok) {
                values_ = std::move(read.values);
            } else if (read.kind == FileRead::Kind::Missing) {
                values_.clear();
            } else if (const std::optional<fs::path> slot = SetAside(*file_, why)) {
                // Spoilt since it was read: kept aside, and this run's view is written in its place.
                Log::Warning("Preferences file " + Escaped(file_->string()) + " " + read.problem +
                             "; set aside as " + Escaped(slot->string()) +
                             ", saving this run's preferences.");
            } else {
                memoryOnly_ = true;
                Log::Warning("Preferences file " + Escaped(file_->string()) + " " + read.problem +
                             "; it could not be set aside (" + why +
                             "), so it is left as it is and this run keeps its preferences in memory only.");
            }
            applyPending(values_);
            // Readable by its owner only, as the store has always been.
            ok = !memoryOnly_ && WriteFileAtomically(target, Serialize(values_), why, 0600);
        }
    }
    if (memoryOnly_ || (ok && !keepUntilStored_)) {
        pending_.clear();
        clearedAt_ = 0;
    } else if (!ok) {
        Log::Warning("Could not save preferences to " + Escaped(file_->string()) + " (" + why +
                     "); progress is kept in memory only.");
    }
    lastSaveOk_ = ok || memoryOnly_;
    // Only an actual write is reported (the browser build stores the file then).
    if (report && savedHook_ && !memoryOnly_) savedHook_(ok);
}

bool Prefs::Resave() {
    if (!file_ || memoryOnly_) return true;
    Save(/*report=*/false);
    return lastSaveOk_;
}

void Prefs::MarkStored(uint64_t mark) {
    if (clearedAt_ && clearedAt_ <= mark) clearedAt_ = 0;
    for (auto it = pending_.begin(); it != pending_.end();)
        it = it->second.number <= mark ? pending_.erase(it) : std::next(it);
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) { SetInts({{key, value}}); }

void Prefs::SetInts(std::initializer_list<std::pair<std::string, int>> values) {
    if (values.size() == 0) return;
    for (const auto& [key, value] : values) {
        if (IsUtf8(key)) continue;
        Log::Warning("Preferences key " +
                     nlohmann::json(key).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
                     " is not valid UTF-8; it is not stored.");
        return;
    }
    // One change number for the lot: they were made together.
    const uint64_t number = ++changes_;
    for (const auto& [key, value] : values) {
        values_[key] = value;
        pending_[key] = {value, number};
    }
    Save();
}

void Prefs::DeleteKey(const std::string& key) {
    values_.erase(key);
    pending_[key] = {std::nullopt, ++changes_};
    Save();
}

void Prefs::DeleteAll() {
    values_.clear();
    pending_.clear();
    clearedAt_ = ++changes_;
    Save();
}

}  // namespace pulpline
