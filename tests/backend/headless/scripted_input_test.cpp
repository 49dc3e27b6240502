/*
 * Checks that a text script of timed pointer and key actions is parsed into events, and that one
 * bad line rejects the whole script. The first test compares a mixed script with the events it
 * should give; the second puts one malformed line at a time between two good ones. Both go through
 * ScriptedInput::Parse, which reports success and fills the event list or the error text.
 */
#include "backend/headless/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pulpline {
namespace {

using Kind = ScriptedEvent::Kind;

TEST(ScriptedInputTest, ReadsEveryActionAndSkipsBlankAndCommentLines) {
    // A CRLF ending, leading blanks, a tab between fields and a last line with no newline must not
    // change what is read.
    const std::string script =
        "# a drag\n"
        "\n"
        "1 down 540 200\r\n"
        "  2\tmove 541.5 -3\n"
        "   # indented comment\n"
        "3 up\n"
        "4 key Space down\n"
        "5 key Left up";
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ScriptedInput::Parse(script, events, error)) << error;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_EQ(events[0].position.x, 540.0f);
    EXPECT_EQ(events[0].position.y, 200.0f);
    EXPECT_EQ(events[1].kind, Kind::Move);
    EXPECT_EQ(events[1].position.x, 541.5f);
    EXPECT_EQ(events[1].position.y, -3.0f);
    EXPECT_EQ(events[2].kind, Kind::Up);
    EXPECT_EQ(events[3].kind, Kind::KeyDown);
    EXPECT_EQ(events[3].key, KeyCode::Space);
    EXPECT_EQ(events[4].kind, Kind::KeyUp);
    EXPECT_EQ(events[4].key, KeyCode::LeftArrow);
    EXPECT_EQ(events[4].frame, 5);
}

TEST(ScriptedInputTest, RefusesMalformedLinesNamingTheLineAndLeavesTheEventsAsTheyWere) {
    // 99999999999 does not fit a 32-bit int and 1e40 is beyond the largest float, about 3.4e38;
    // both are refused, not clamped.
    for (const char* line : {"10 down 5 5 garbage",
                             "10 down 5 5garbage",
                             "10 up now",
                             "10 key Space down x",
                             "10up",
                             "10 up#",
                             "0 up",
                             "-1 up",
                             "+1 up",
                             "1.5 up",
                             "99999999999 up",
                             "10 down 5",
                             "10 down x 5",
                             "10 down nan 5",
                             "10 down 5 inf",
                             "10 down 1e40 5",
                             "10 down 0x10 5",
                             "10 key Nope down",
                             "10 key Space sideways",
                             "10 key Space",
                             "10 jump",
                             "abc up",
                             "10"}) {
        SCOPED_TRACE(line);
        std::vector<ScriptedEvent> events(1);
        std::string error;
        EXPECT_FALSE(ScriptedInput::Parse(std::string("1 up\n") + line + "\n3 up\n", events, error));
        // rfind from position 0 can match only at the start, so the error has to open with the
        // line number.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        EXPECT_EQ(events.size(), 1u);
    }
}

}  // namespace
}  // namespace pulpline
