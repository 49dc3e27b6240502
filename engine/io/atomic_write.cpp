/*
 * Replaces a file by filling a uniquely named temporary beside it and renaming that over the
 * target. A write first resolves links, then creates, fills, syncs and closes the temporary,
 * renames it and syncs the folder. Up to the rename, the first failing step sets `why`, later
 * steps are skipped apart from the close, and the temporary is unlinked.
 */
#include "engine/io/atomic_write.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace pulpline {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// A bare name such as "a.txt" has an empty parent path, which cannot be opened; "." stands for the
// current folder.
fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A name no other writer picks at the same time: this process, a count of its temporaries and the clock.
std::string UniqueSuffix() {
    static std::atomic<uint64_t> count{0};
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Multiplying the count by an odd constant keeps distinct counts distinct, so two threads that
    // read the same clock value still start from different numbers.
    uint64_t h =
        (static_cast<uint64_t>(::getpid()) << 32) ^ (count.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ now;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix(6, '0');
    for (char& c : suffix) {
        c = kDigits[h % 62];
        h /= 62;
    }
    return suffix;
}

// A new temporary beside `target`, open for writing; -1 with `why` set when the folder takes none. It
// gets `mode` less the umask, as the file would had it been written in place.
int CreateTemporary(const fs::path& target, unsigned mode, std::string& name, std::string& why) {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = target.string() + std::string(kAtomicTemporaryInfix) + UniqueSuffix();
        // O_EXCL refuses a name that already exists instead of opening another writer's file. Only
        // that case (EEXIST) is worth a new suffix; a missing folder or a denied permission would
        // fail again.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) why = "cannot create a temporary file (" + ErrnoText(errno) + ")";
    return fd;
}

// A write may take only part of the bytes: of 10, a first call taking 4 leaves the next to start
// at 4 with 6 to go. Empty input succeeds without a call.
bool WriteAll(int fd, std::string_view bytes, std::string& why) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so EIO is reported, and stopping here avoids looping
        // without progress.
        if (n <= 0) {
            why = "cannot write (" + ErrnoText(n < 0 ? errno : EIO) + ")";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

fs::path WriteTargetOf(const fs::path& file) {
    fs::path p = file;
    std::error_code ec;
    // The hop limit ends a cycle of links. A name that does not exist is no link, so it ends the
    // loop too.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        // A relative link counts from the folder that holds it: /a/x pointing to ../b/y gives
        // /a/../b/y.
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& why, unsigned mode) {
    const fs::path target = WriteTargetOf(file);
    std::string temp;
    const int fd = CreateTemporary(target, mode, temp, why);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes, why);
    // The bytes must be on disk before the rename, or a power cut could leave the new name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = "cannot sync (" + ErrnoText(errno) + ")";
    }
    // Closes after a failure as well, so the descriptor does not leak, but keeps the earlier
    // reason in `why`.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = "cannot close (" + ErrnoText(errno) + ")";
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        why = "cannot rename (" + ErrnoText(errno) + ")";
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // Some file systems cannot sync a folder (EINVAL); the file itself is whole either way.
        if (::fsync(folder) != 0 && errno != EINVAL) {
            ok = false;
            why = "cannot sync the folder (" + ErrnoText(errno) + ")";
        }
        ::close(folder);
    }
    return ok;
}

bool CanWriteAtomically(const fs::path& file, std::string& why) {
    std::string temp;
    const int fd = CreateTemporary(WriteTargetOf(file), 0600, temp, why);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temp.c_str());
    return true;
}

}  // namespace pulpline
