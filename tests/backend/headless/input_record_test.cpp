// Input records: written and read back exactly, and refused with a line number when malformed, from
// another format version or cut short.
#include <gtest/gtest.h>

#include <string>

#include "backend/headless/input_record.h"

namespace pulpline {
namespace {

// Builds the record the tests share, from values that are easy to lose in text: a seed above 32
// bits, a digest with a leading zero, positions outside the 720 by 1280 screen and floats with no
// short exact decimal. The malformed cases search for parts of its text, so changing a value here
// means changing them too.
InputRecord Sample() {
    InputRecord r;
    r.levelId = 3;
    r.levelNumber = 17;
    r.giftProgress = 2;
    r.seed = 12345678901234ull;
    r.screenWidth = 720;
    r.screenHeight = 1280;
    r.levelSet = 0x0123456789abcdefull;
    // Equal frames in a row merge into one run, so these 240 become a single line of text.
    for (int i = 0; i < 240; ++i) r.Add(PointerWord::Up, 540.0f, 520.0f, 0);
    r.Add(PointerWord::Down, 540.0f, 520.0f, 0);
    // x goes 683.25, 684.25, 685.25 and round again, so no frame equals the one before and each
    // gets a run of its own.
    for (int i = 0; i < 30; ++i) r.Add(PointerWord::Down, 683.25f + static_cast<float>(i % 3), -0.1f, 0);
    r.Add(PointerWord::Tap, 1.0f / 3.0f, 1e-7f, 0);
    r.Add(PointerWord::Repress, 12.5f, 99999.5f, (1u << 1) | (1u << 22));
    return r;
}

TEST(InputRecordTest, ARecordReadsBackExactly) {
    const InputRecord r = Sample();
    // One frame for each Add: 240 + 1 + 30 + 1 + 1.
    EXPECT_EQ(r.frames, 273);
    const std::string text = FormatInputRecord(r);
    InputRecord back;
    std::string error;
    ASSERT_TRUE(ParseInputRecord(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back.levelId, 3);
    EXPECT_EQ(back.levelNumber, 17);
    EXPECT_EQ(back.giftProgress, 2);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.screenWidth, 720);
    EXPECT_EQ(back.screenHeight, 1280);
    EXPECT_EQ(back.levelSet, r.levelSet);
    EXPECT_EQ(back.frames, r.frames);
    // Stops the test on a mismatch, as the loop indexes both lists by the size of one.
    ASSERT_EQ(back.runs.size(), r.runs.size());
    for (size_t i = 0; i < r.runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.runs[i].frames, r.runs[i].frames);
        EXPECT_EQ(back.runs[i].pointer, r.runs[i].pointer);
        // Every bit of the position.
        EXPECT_EQ(back.runs[i].x, r.runs[i].x);
        EXPECT_EQ(back.runs[i].y, r.runs[i].y);
        EXPECT_EQ(back.runs[i].keys, r.runs[i].keys);
    }
    EXPECT_EQ(FormatInputRecord(back), text);
    EXPECT_NE(text.find("240 up 540 520\n"), std::string::npos) << "identical frames share a line";
}

TEST(InputRecordTest, ARecordingInTheFormerVersionIsStillReadAndSaysSo) {
    std::string text = FormatInputRecord(Sample());
    InputRecord r;
    std::string error;
    ASSERT_TRUE(ParseInputRecord(text, r, error)) << error;
    EXPECT_EQ(r.version, kInputRecordVersion);
    // Only the version number changes; the rest of the text is read alike under both.
    text.replace(0, std::string("pulpline-input 2").size(), "pulpline-input 1");
    ASSERT_TRUE(ParseInputRecord(text, r, error)) << error;
    EXPECT_EQ(r.version, 1);
    // Written out again, it keeps its version: its digest is the one of that version.
    EXPECT_EQ(FormatInputRecord(r), text);
}

TEST(InputRecordTest, MalformedOtherVersionAndCutShortRecordsAreRefused) {
    const std::string good = FormatInputRecord(Sample());
    // Changes the first match in a fresh copy of the good text, so each case has its own single
    // change. The searched text must occur there: otherwise find returns npos and
    // std::string::replace throws.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string text;
        std::string message;  // a part of the error
    };
    const Case cases[] = {
        {"", "an empty file"},
        {"hello\n", "line 1: expected \"pulpline-input 2\""},
        {replace("pulpline-input 2", "pulpline-input 3"),
         "line 1: a recording in format version 3; this build reads versions 1 to 2"},
        {replace("pulpline-input 2", "pulpline-input 0"), "line 1: a recording in format version 0"},
        {replace("gift 2\n", ""), "line 3: expected gift COUNT"},
        {replace("seed 12345678901234", "seed -4"), "line 4: expected seed N"},
        {replace("screen 720 1280", "screen 720 12"), "line 5: expected screen WIDTH HEIGHT"},
        {replace("levels 0123456789abcdef", "levels 0123"), "line 6: expected levels DIGEST"},
        {replace("240 up", "240 sideways"), "line 8: expected up, down, tap or repress"},
        {replace("240 up 540 520", "240 up 540 nan"), "line 8: expected the pointer's x and y"},
        {replace("240 up 540 520", "0 up 540 520"), "line 8: expected a frame count from 1"},
        {replace("240 up", "241 up"), "frames declared"},
        {replace("240 up", "239 up"), "the runs add up to 272 frames; the header says 273"},
        {good.substr(0, good.find("1 down")), "the recording ends early, after line 8: 240 of 273 frames"},
        {good.substr(0, good.find("end\n")), "no \"end\" line"},
        {good + "1 up 0 0\n", "nothing may follow \"end\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Fresh for each case, so an error left by the previous one cannot match.
        InputRecord r;
        std::string error;
        EXPECT_FALSE(ParseInputRecord(c.text, r, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pulpline
