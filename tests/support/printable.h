// Whether a text is safe to print as one line of a terminal: the check the parsers' problem lines and
// round-tripped strings are held to, by the tests and by the fuzz targets.
#pragma once

#include <cstdint>
#include <string>

namespace pulpline::test {

// Well-formed UTF-8 (shortest forms, no surrogates) without control characters (C0, DEL, C1).
inline bool Printable(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80           ? 0
                          : (c >> 5) == 0x6  ? 1
                          : (c >> 4) == 0xE  ? 2
                          : (c >> 3) == 0x1E ? 3
                                             : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
        std::uint32_t point = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Only the shortest form of a code point is UTF-8, and neither surrogates nor points past U+10FFFF.
        constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (point < kLeast[extra] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
        if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace pulpline::test
