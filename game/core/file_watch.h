// FileWatch: notices that files changed on disk by their modification time, size and inode (an
// editor's atomic save is a new inode with perhaps the same size and second). A look is one stat per
// file and allocates nothing, so it can run every few frames while a level is played.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pulpline {

class FileWatch {
  public:
    FileWatch() = default;
    // Starts watching; the files' stamps are taken now, so only later changes count.
    explicit FileWatch(std::vector<std::filesystem::path> files);

    // Looks at every file: the index of each whose stamp differs from the last look (a file that went
    // missing, or came back, counts as changed), in the order given.
    const std::vector<size_t>& Look();

    const std::vector<std::filesystem::path>& files() const { return files_; }

  private:
    struct Stamp {
        bool exists = false;
        int64_t seconds = 0, nanoseconds = 0;
        int64_t size = 0;
        uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp Take(const std::filesystem::path& file);

    std::vector<std::filesystem::path> files_;
    std::vector<Stamp> stamps_;
    std::vector<size_t> changed_;  // room for every file, so a look never allocates
};

}  // namespace pulpline
