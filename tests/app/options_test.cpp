/*
 * Checks how many frames a headless run lasts, from the text given to --seconds or from a frame
 * count.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace pulpline {
namespace {

TEST(OptionsTest, AHeadlessRunLastsSixtyFramesForEverySecondExactly) {
    // Frames are rounded to the nearest whole: 0.0083 * 60 = 0.498 gives 0 and 0.0084 * 60 = 0.504
    // gives 1. The long runs need double precision, as a float would store 999999.9 as 999999.875
    // and miss 59999994.
    const struct {
        const char* seconds;
        long long frames;
    } cases[] = {{"1000000", 60000000},
                 {"1e6", 60000000},
                 {"999999.5", 59999970},
                 {"999999.9", 59999994},
                 {"3", 180},
                 {"0", 0},
                 {"0.5", 30},
                 {"2.5", 150},
                 {"0.1", 6},
                 {"0.0083", 0},
                 {"0.0084", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        Options o;
        std::string error;
        ASSERT_TRUE(ParseOptions({"--headless", "--seconds", c.seconds}, o, error)) << error;
        EXPECT_EQ(HeadlessFrames(o), c.frames);
    }
    Options o;
    EXPECT_EQ(HeadlessFrames(o), 600);  // 10 s when nothing is given
    o.frames = 7;
    EXPECT_EQ(HeadlessFrames(o), 7);
}

}  // namespace
}  // namespace pulpline
