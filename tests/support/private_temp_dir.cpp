// Every test run gets a temporary folder of its own: many tests keep their files under fixed names in
// the temporary folder, and two runs at once (two builds, two checkouts) would delete each other's.
// Set before main, so std::filesystem::temp_directory_path() and the processes the tests start use it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateTempDir {
    std::filesystem::path dir;
    pid_t owner = ::getpid();

    PrivateTempDir() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        dir = base / ("pulpline_tests_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir, ec);
        if (!std::filesystem::create_directories(dir, ec) || ec) {
            dir.clear();
            return;
        }
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~PrivateTempDir() {
        // A death test's forked child exits through here too: only the run that made the folder clears it.
        if (dir.empty() || ::getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const PrivateTempDir privateTempDir;

}  // namespace
