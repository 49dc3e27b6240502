// A refused recording's error shows the file's own text escaped and cut short, so a control
// character or a very long line in a replay file can neither reach the terminal nor flood it. The
// escaping is the one every text from outside gets (engine/log/escaped.h).
// Cases found by the replay fuzzer.
#include <gtest/gtest.h>

#include <string>

#include "backend/headless/input_record.h"

namespace pulpline {
namespace {

const std::string kHeader = "pulpline-input 1\nlevel 0 1\n";

TEST(InputRecordErrorTextTest, TheFilesOwnTextIsShownEscapedAndShort) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"a byte that is not ASCII after a header value", kHeader + "gift 0\xff\n",
         "line 3: expected gift COUNT (0 to 1000), found \"gift 0\\xFF\""},
        {"a terminal escape sequence in a header value", kHeader + "gift \x1b[2J\n",
         "line 3: expected gift COUNT (0 to 1000), found \"gift \\u001b[2J\""},
        {"a NUL in a pointer word",
         kHeader + "gift 0\nseed 1\nscreen 1080 1920\nlevels 0123456789abcdef\nframes 1\n1 u" +
             std::string(1, '\0') + "p 0 0\nend\n",
         "line 8: expected up, down, tap or repress, found \"u\\u0000p\""},
        {"a long line", kHeader + "gift " + std::string(100000, '9') + "\n",
         "line 3: expected gift COUNT (0 to 1000), found \"gift " + std::string(35, '9') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputRecord record;
        std::string error;
        EXPECT_FALSE(ParseInputRecord(c.text, record, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace pulpline
