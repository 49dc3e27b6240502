// Escaped keeps printable ASCII and UTF-8 letters and writes everything else so that it can neither
// split a line nor drive the terminal, nor leave bytes that are not UTF-8 in the line.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/escaped.h"
#include "support/printable.h"

namespace pulpline {
namespace {

TEST(EscapedTest, KeepsLettersAndWritesEverythingElseAsEscapes) {
    struct Case {
        const char* what;
        std::string raw, shown;
    };
    const Case cases[] = {
        {"ASCII and letters of two, three and four bytes", "Pfirsich \xc3\xa9\xe2\x82\xac\xf0\x9f\x8d\x91",
         "Pfirsich \xc3\xa9\xe2\x82\xac\xf0\x9f\x8d\x91"},
        {"line breaks and tabs", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"ESC, DEL and a C1 control", "\x1b[2J\x7f\xc2\x9b", "\\u001b[2J\\u007f\\u009b"},
        {"a stray continuation byte and a cut sequence", "\x80x\xe2\x82", "\\x80x\\xE2\\x82"},
        // Forms a lax decoder takes: an overlong slash, an overlong NUL, a surrogate, past U+10FFFF.
        {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"an overlong NUL", "\xc0\x80", "\\xC0\\x80"},
        {"a three-byte overlong", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"a point past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a lead byte no UTF-8 has", "\xf8\x88\x80\x80\x80", "\\xF8\\x88\\x80\\x80\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Escaped(c.raw), c.shown);
        EXPECT_TRUE(test::Printable(Escaped(c.raw)));
    }
}

}  // namespace
}  // namespace pulpline
