// Whether a text is safe to print as one line of a terminal: the check the parsers' problem lines and
// round-tripped strings are held to, by the tests and by the fuzz targets.
#pragma once

#include <cstdint>
#include <string>

namespace pulpline::test {

// The code point of well-formed UTF-8 that starts at s[i], moving i past it; -1 when the bytes there
// are not UTF-8. Only the shortest form of a code point is UTF-8, and neither surrogates nor points past
// U+10FFFF. Written apart from the game's escaping on purpose: it is what that escaping is checked by.
inline long NextCodePoint(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return -1;
    std::uint32_t point = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) return -1;
        point = (point << 6) | (next & 0x3F);
    }
    constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (point < kLeast[extra] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return -1;
    i += static_cast<size_t>(extra) + 1;
    return static_cast<long>(point);
}

// Code points of well-formed UTF-8; -1 when it is not. Control characters count.
inline long Utf8CodePoints(const std::string& s) {
    long points = 0;
    for (size_t i = 0; i < s.size(); ++points)
        if (NextCodePoint(s, i) < 0) return -1;
    return points;
}

// Well-formed UTF-8 without control characters (C0, DEL, C1).
inline bool Printable(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const long point = NextCodePoint(s, i);
        if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;
    }
    return true;
}

}  // namespace pulpline::test
