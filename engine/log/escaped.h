// Escaped: a byte string from outside the game (a file's text, a file or folder name, a level's name)
// made safe to print within one line: control characters (C0, DEL, C1) written as in JSON (\n, \t,
// \u001b) and bytes that are not UTF-8 as \xHH, so the text can neither split a line nor drive the
// terminal. Printable ASCII and UTF-8 letters are kept as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pulpline {

std::string Escaped(std::string_view text);
// A piece of such a text quoted in a message: its first `maxBytes` bytes escaped, "..." when cut.
std::string EscapedExcerpt(std::string_view text, size_t maxBytes = 40);

}  // namespace pulpline
