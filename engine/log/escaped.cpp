/*
 * Walks a byte string one UTF-8 sequence at a time, copying printable characters and writing the
 * rest as escapes. Each round takes the length from the lead byte, decodes and checks the
 * sequence, then consumes either all of it or, when malformed, one byte.
 */
#include "engine/log/escaped.h"

#include <cstdio>

namespace pulpline {

std::string Escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    char buf[8];
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t extra = c < 0x80           ? 0
                             : (c >> 5) == 0x6  ? 1
                             : (c >> 4) == 0xE  ? 2
                             : (c >> 3) == 0x1E ? 3
                                                : 4;
        bool wellFormed = extra < 4 && i + extra < s.size();
        // The mask drops the length bits of the lead byte. For C3 A9, C3 leaves 3, and the loop
        // makes (3 << 6) | 0x29 = 0xE9.
        unsigned point = extra == 0 ? c : c & (0x3Fu >> extra);
        for (size_t k = 1; wellFormed && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3Fu);
        }
        // Only the shortest form of a code point is UTF-8, and neither surrogates nor points past
        // U+10FFFF: a lax decoder would read an overlong form as another character.
        constexpr unsigned kLeast[4] = {0, 0x80, 0x800, 0x10000};
        wellFormed = wellFormed && point >= kLeast[extra] && !(point >= 0xD800 && point <= 0xDFFF) &&
                     point <= 0x10FFFF;
        if (!wellFormed) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            // Skipping only the bad byte lets the next one start afresh: C3 41 becomes \xC3
            // followed by A.
            ++i;
            continue;
        }
        const char* shortForm = point == '\n'   ? "\\n"
                                : point == '\r' ? "\\r"
                                : point == '\t' ? "\\t"
                                                : nullptr;
        if (shortForm) {
            out += shortForm;
        } else if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
            std::snprintf(buf, sizeof buf, "\\u%04x", point);
            out += buf;
        } else {
            out.append(s.substr(i, extra + 1));
        }
        i += extra + 1;
    }
    return out;
}

std::string EscapedExcerpt(std::string_view text, size_t maxBytes) {
    // The limit counts source bytes, so a character cut in half shows as \xHH and the result may
    // be longer than `maxBytes`.
    return text.size() > maxBytes ? Escaped(text.substr(0, maxBytes)) + "..." : Escaped(text);
}

}  // namespace pulpline
