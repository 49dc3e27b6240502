#include "engine/io/atomic_write.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace pulpline {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A new temporary beside `target`, open for writing; -1 with `why` set when the folder takes none.
int CreateTemporary(const fs::path& target, std::string& name, std::string& why) {
    name = target.string() + std::string(kAtomicTemporaryInfix) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) why = "cannot create a temporary file (" + ErrnoText(errno) + ")";
    return fd;
}

bool WriteAll(int fd, std::string_view bytes, std::string& why) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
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
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& why) {
    const fs::path target = WriteTargetOf(file);
    std::string temp;
    const int fd = CreateTemporary(target, temp, why);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes, why);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = "cannot sync (" + ErrnoText(errno) + ")";
    }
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
    const int fd = CreateTemporary(WriteTargetOf(file), temp, why);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temp.c_str());
    return true;
}

}  // namespace pulpline
