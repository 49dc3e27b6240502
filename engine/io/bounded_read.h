// Bounded whole-file reads: every file the game takes from outside (preferences, levels, themes, input
// scripts, recordings, fonts) is read through ReadFileBounded. Only a regular file is opened (a folder,
// a pipe or a device never is: opening one can block or act on it), a file larger than the cap is
// refused unread, and one that grows past the cap while it is read is stopped one byte past it. The
// result says what went wrong; each caller words it for its own messages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pulpline {

enum class FileReadStatus {
    Ok,
    Missing,       // no such file (or a path through something that is not a folder)
    Folder,        // a folder where a file was expected
    SpecialFile,   // a pipe, a device, a socket
    TooLarge,      // larger than the cap; not read
    GrewTooLarge,  // within the cap when opened, past it while read
    Unreadable,    // cannot be opened or read (`error` says why)
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Ok;
    int error = 0;            // errno, for Missing and Unreadable
    std::uintmax_t size = 0;  // the file's size, for TooLarge
    bool ok() const { return status == FileReadStatus::Ok; }
};

// Reads all of `file` into `text` (emptied on failure), at most `maxBytes` bytes.
FileReadResult ReadFileBounded(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& text);

}  // namespace pulpline
