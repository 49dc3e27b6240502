/*
 * Reads a regular file whole into a string under a byte cap, and reports failures as a status
 * instead of throwing for them. The name is checked before opening, the same checks are repeated
 * on the open descriptor, and the read loop enforces the cap once more, because the file can
 * change between any two of these steps.
 */
#include "engine/io/bounded_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pulpline {

namespace {

FileReadResult Failed(FileReadStatus status, int error = 0) { return {status, error, 0}; }

FileReadResult NotRegular(const struct stat& st) {
    return Failed(S_ISDIR(st.st_mode) ? FileReadStatus::Folder : FileReadStatus::SpecialFile);
}

// Closes the descriptor on every return path of Read. It cannot be copied, since two owners would
// close the same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

FileReadResult Read(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& text) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return Failed(
            errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Unreadable,
            errno);
    if (!S_ISREG(st.st_mode)) return NotRegular(st);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return {FileReadStatus::TooLarge, 0, static_cast<std::uintmax_t>(st.st_size)};
    // Non-blocking, and checked again on the descriptor, in case the name was swapped since.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return Failed(errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Unreadable, errno);
    if (::fstat(fd.get(), &st) != 0) return Failed(FileReadStatus::Unreadable, errno);
    if (!S_ISREG(st.st_mode)) return NotRegular(st);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return {FileReadStatus::TooLarge, 0, static_cast<std::uintmax_t>(st.st_size)};
    // Room for the size it has and one byte more, to see it grow; never more than one byte past the cap.
    const size_t cap = maxBytes >= SIZE_MAX ? SIZE_MAX : static_cast<size_t>(maxBytes) + 1;
    text.assign(std::min(static_cast<size_t>(st.st_size) + 1, cap), '\0');
    size_t got = 0;
    for (;;) {
        // A full buffer means the file outgrew its checked size. With 10 bytes and a limit of 15,
        // the buffer goes from 11 to 16; if that fills as well, reading stops and 16 > 15 gives
        // GrewTooLarge.
        if (got == text.size()) {
            if (text.size() == cap) break;
            text.resize(std::min(text.size() * 2, cap));
        }
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failed(FileReadStatus::Unreadable, errno);
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    if (got > maxBytes) return Failed(FileReadStatus::GrewTooLarge);
    return {};
}

}  // namespace

FileReadResult ReadFileBounded(const std::filesystem::path& file, std::uintmax_t maxBytes,
                               std::string& text) {
    // Read can fail before touching `text` or halfway through filling it; clearing here covers
    // both.
    FileReadResult result = Read(file, maxBytes, text);
    if (!result.ok()) text.clear();
    return result;
}

}  // namespace pulpline
