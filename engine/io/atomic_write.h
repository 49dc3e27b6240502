// Atomic file writes: a file the game writes (preferences, recordings, screenshots, a baked font) is
// written whole or not at all. The bytes go to a temporary file of their own in the same folder
// ("<name>.tmp-" and six letters), which is synced, renamed over the file, and the folder synced so the
// new name is on disk too; neither a crash nor a power cut leaves a half-written file. A file that is a
// link stays one: the link is followed and its target replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pulpline {

// What a temporary's name adds to the name of the file it replaces, before its unique part.
inline constexpr std::string_view kAtomicTemporaryInfix = ".tmp-";

// The file a write to `file` replaces: a link's target, followed link by link (a dangling link's too);
// `file` itself when it is no link.
std::filesystem::path WriteTargetOf(const std::filesystem::path& file);

// Writes `bytes` as the whole of `file` (through its links). The new file gets `mode` less the umask
// (0666: what a file written in place gets; 0600 keeps it to its owner). On failure `file` is as it was,
// no temporary is left, and `why` says what failed ("cannot rename (No space left on device)").
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& why,
                         unsigned mode = 0666);

// Whether WriteFileAtomically could write `file` now: its folder takes a new temporary beside it.
// Leaves nothing behind.
bool CanWriteAtomically(const std::filesystem::path& file, std::string& why);

}  // namespace pulpline
