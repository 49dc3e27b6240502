/*
 * Keeps one stamp per file, at the same index as its path, and reports a file when a fresh stamp
 * differs from the kept one.
 */
#include "game/core/file_watch.h"

#include <sys/stat.h>

namespace pulpline {

FileWatch::FileWatch(std::vector<std::filesystem::path> files) : files_(std::move(files)) {
    stamps_.reserve(files_.size());
    changed_.reserve(files_.size());
    for (const std::filesystem::path& f : files_) stamps_.push_back(Take(f));
}

FileWatch::Stamp FileWatch::Take(const std::filesystem::path& file) {
    struct stat st {};
    Stamp s;
    // Any failed stat gives the default stamp, so a file that stays missing is reported once, not
    // at every look.
    if (::stat(file.c_str(), &st) != 0) return s;
    s.exists = true;
    s.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    s.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    s.size = static_cast<int64_t>(st.st_size);
    s.inode = static_cast<uint64_t>(st.st_ino);
    return s;
}

// The result is the member list itself, so the next look overwrites it.
const std::vector<size_t>& FileWatch::Look() {
    changed_.clear();
    for (size_t i = 0; i < files_.size(); ++i) {
        const Stamp now = Take(files_[i]);
        if (now == stamps_[i]) continue;
        stamps_[i] = now;
        changed_.push_back(i);
    }
    return changed_;
}

}  // namespace pulpline
