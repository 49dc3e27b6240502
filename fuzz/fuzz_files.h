// Where the targets write their input as a file for the game's own readers, and the file names they
// write it under: names that once reached the terminal raw (newlines, ESC sequences, C1 controls,
// bytes and forms that are not UTF-8), letters that must stay as they are, names near the longest a
// folder takes, and bytes of the input itself, so that the fuzzer's own mutations reach the name too.
// Picked by the input's bytes, so a finding reproduces alone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/fuzz_check.h"

namespace pulpline::fuzz {

inline std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// A name for one file in a folder (no '/', no NUL), at most 255 bytes with `extension`.
inline std::string FuzzFileName(const std::string& input, const std::string& extension) {
    static const char* const kNames[] = {
        "001",
        "a\nb",                                             // splits a line
        "\x1b[2J\x1b[31mred",                               // clears the screen, recolours the rest
        "cr\rtab\tdel\x7f",                                 // carriage return, tab, DEL
        "\xc2\x9b[31m",                                     // C1 CSI, as UTF-8
        "\x9b[2J",                                          // C1 CSI, a lone byte
        "\xff\xfe",                                         // bytes no UTF-8 has
        "\xc0\xaf\xc0\x80",                                 // overlong slash and NUL
        "\xed\xa0\x80\xf4\x90\x80\x80",                     // a surrogate, a point past U+10FFFF
        "cut\xe2\x82",                                      // a sequence cut short before the extension
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x91",  // letters, kept as they are
        " -- leading space",
    };
    constexpr size_t kCount = sizeof kNames / sizeof kNames[0];
    const std::uint32_t h = Fnv1a(input);
    const size_t pick = (h >> 8) % (kCount + 3);
    std::string name;
    if (pick < kCount) {
        name = kNames[pick];
    } else if (pick == kCount) {
        // Near the longest name a folder takes, control bytes among the letters.
        while (name.size() + 9 + extension.size() <= 255) name += "\xc3\xa9\x1b\n-\xff\xe2\x82\xac";
    } else {
        // Up to 48 bytes of the input from a place its hash picks.
        const size_t from = input.empty() ? 0 : (h >> 16) % input.size();
        for (size_t i = from; i < input.size() && name.size() < 48; ++i) {
            const char c = input[i];
            name += c == '/' || c == '\0' ? '_' : c;
        }
        if (pick == kCount + 1) name = "\xe2\x80\xae" + name;  // a right-to-left override first
    }
    // A name of only dots, or an empty stem, would be no file of its own (or, for levels, none read).
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "x" + name;
    return name + extension;
}

// A folder of this process's own, emptied at start and removed at exit; in memory where it can be.
inline const std::filesystem::path& ScratchFolder(const std::string& target) {
    namespace fs = std::filesystem;
    static const fs::path dir = [&] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("pulpline_fuzz_" + target + "_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        std::atexit([] { fs::remove_all(ScratchFolder("")); });
        return d;
    }();
    return dir;
}

// Writes `text` to `file` in the scratch folder, removing the file the last call wrote, so the folder
// holds one file at a time.
inline void WriteOnly(const std::filesystem::path& file, const std::string& text) {
    static std::filesystem::path last;
    std::error_code ec;
    if (!last.empty()) std::filesystem::remove(last, ec);
    last = file;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    CHECK(out != nullptr);
    CHECK(std::fwrite(text.data(), 1, text.size(), out) == text.size());
    CHECK(std::fclose(out) == 0);
}

}  // namespace pulpline::fuzz
