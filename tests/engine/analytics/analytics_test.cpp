/*
 * Sends level start, complete and fail events through the analytics service and checks what its
 * transports receive. One transport writes a JSON object per line to a file, which the tests parse
 * back; the other keeps the events in memory and serves as the reference when the file fails or
 * nothing should be sent. A level's start has to be reported before its end, or the end is dropped
 * with a warning. The fixture gives the tests a directory of their own and a fixed clock.
 */
#include "engine/analytics/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analytics/json_lines_transport.h"
#include "engine/analytics/memory_transport.h"
#include "engine/log/log.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public RuntimeTest {
  protected:
    AnalyticsTest() {
        // The test's name is part of the path, so tests running at the same time do not share
        // files. Leftovers of an earlier run are removed first, because the file transport appends
        // and old lines would upset the counts.
        dir = fs::temp_directory_path() /
              ("pulpline_analytics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A constant clock lets the timestamp be compared exactly. Game time is separate and still
        // moves with Step.
        sdk.SetClock([] { return int64_t{1700000000123}; });
    }
    ~AnalyticsTest() override { fs::remove_all(dir); }

    // Gives one parsed object per line, or an empty list if the file cannot be opened. A line that
    // is not valid JSON makes parse throw, which fails the test.
    std::vector<nlohmann::json> ReadLines(const fs::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    fs::path dir;
    // Initialised before the constructor body runs, so the body can already set the clock.
    Analytics& sdk = rt.Service<Analytics>();
};

TEST_F(AnalyticsTest, ProgressionEventsBecomeOneJsonObjectPerLine) {
    const fs::path file = dir / "analytics.jsonl";
    auto& jsonl = sdk.AddTransport(std::make_unique<JsonLinesTransport>(file));
    auto& memory = sdk.AddTransport(std::make_unique<MemoryTransport>());
    Step(30);  // game time 0.5 s

    const AnalyticsLevel level = sdk.Level(12);
    ProgressionStartEvent start;
    start.values.Set("theme", "beach");
    start.values.Set("attempt", 2);
    sdk.ProgressionStart(level, start);
    // The values are score, money, value and the optional extras, as the checks on the second line
    // show.
    ProgressionEndEvent win{4.0f, 0.0f, 1.0f, std::nullopt};
    sdk.ProgressionComplete(level, win);
    EventValues extra;
    extra.Set("cutBy", "Bomb");
    ProgressionEndEvent loss{1.0f, 0.0f, 0.0f, extra};
    sdk.ProgressionFail(sdk.Level(12), loss);  // a fresh handle of a started level will do

    EXPECT_EQ(jsonl.linesWritten(), 3);
    ASSERT_EQ(memory.events.size(), 3u);
    // The transport is still alive and holds its file, so each event must have reached the disk by
    // the time it was sent.
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);

    EXPECT_EQ(lines[0]["event"], "start");
    EXPECT_EQ(lines[0]["level"], 12);
    EXPECT_EQ(lines[0]["values"]["theme"], "beach");
    EXPECT_EQ(lines[0]["values"]["attempt"], 2.0);
    EXPECT_EQ(lines[0]["timestamp"], 1700000000123);
    EXPECT_NEAR(lines[0]["time"].get<double>(), 0.5, 1e-4);

    EXPECT_EQ(lines[1]["event"], "complete");
    EXPECT_EQ(lines[1]["score"], 4.0);
    EXPECT_EQ(lines[1]["money"], 0.0);
    EXPECT_EQ(lines[1]["value"], 1.0);
    // With no extras the key is still written, as null; the loop at the end relies on that.
    EXPECT_TRUE(lines[1]["values"].is_null());

    EXPECT_EQ(lines[2]["event"], "fail");
    EXPECT_EQ(lines[2]["level"], 12);
    EXPECT_EQ(lines[2]["value"], 0.0);
    EXPECT_EQ(lines[2]["values"]["cutBy"], "Bomb");
    for (const auto& l : lines)
        for (const char* key : {"event", "level", "score", "money", "value", "values", "time", "timestamp"})
            EXPECT_TRUE(l.contains(key)) << key;
}

// Starts are remembered per level number. Both ends for level 3 are refused, one before and one
// after level 4 starts, which gives two warnings and leaves level 4's start as the only event
// sent.
TEST_F(AnalyticsTest, AnEndWithNoStartReportedFirstWarnsAndSendsNothing) {
    auto& memory = sdk.AddTransport(std::make_unique<MemoryTransport>());
    LogCapture log;
    const ProgressionEndEvent end{1.0f, 0.0f, 1.0f, std::nullopt};
    sdk.ProgressionComplete(sdk.Level(3), end);
    sdk.ProgressionStart(sdk.Level(4), {});
    sdk.ProgressionFail(sdk.Level(3), end);  // another level's start does not count
    EXPECT_EQ(
        log.Count(LogLevel::Warning,
                  "Analytics: a progression end for level 3 was reported before its start; nothing is sent."),
        2);
    ASSERT_EQ(memory.events.size(), 1u);
    EXPECT_EQ(memory.events[0].kind, AnalyticsEventKind::Start);
    EXPECT_EQ(sdk.sentCount(), 1);
}

// The "sub" folder does not exist yet, so the first event has to create it along with the file.
TEST_F(AnalyticsTest, EventsAreAppendedAcrossRunsAndNoEventsMeansNoFile) {
    const fs::path file = dir / "sub" / "analytics.jsonl";
    {
        JsonLinesTransport first(file);
        EXPECT_FALSE(fs::exists(file));  // opened on the first event only
        first.Send(AnalyticsEvent{});
    }
    // The first transport is closed by now. This one opens an existing file and must add to it;
    // truncating would leave one line instead of two.
    JsonLinesTransport second(file);
    AnalyticsEvent fail;
    fail.kind = AnalyticsEventKind::Fail;
    second.Send(fail);
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "start");
    EXPECT_EQ(lines[1]["event"], "fail");
}

TEST_F(AnalyticsTest, AnUnwritableFileIsReportedOnceAndTheGameGoesOn) {
    // A directory where the file should be.
    const fs::path file = dir / "taken";
    fs::create_directories(file);
    LogCapture log;
    auto& jsonl = sdk.AddTransport(std::make_unique<JsonLinesTransport>(file));
    auto& memory = sdk.AddTransport(std::make_unique<MemoryTransport>());
    for (int i = 0; i < 3; ++i) sdk.ProgressionStart(sdk.Level(i), {});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(jsonl.linesWritten(), 0);
    EXPECT_EQ(memory.events.size(), 3u);  // the other transports still get everything
    // Counts events, not deliveries: three starts through two transports give 3, even though one
    // transport wrote none of them.
    EXPECT_EQ(sdk.sentCount(), 3);
}

TEST_F(AnalyticsTest, TextValuesAreEscapedIntoValidJson) {
    const fs::path file = dir / "analytics.jsonl";
    sdk.AddTransport(std::make_unique<JsonLinesTransport>(file));
    ProgressionStartEvent start;
    // The raw newline would split the record in two if it were not escaped, and the byte 0xff is
    // not valid UTF-8, which the JSON library refuses to write by default.
    start.values.Set("note", "line\nbreak \"quoted\" \xff");
    sdk.ProgressionStart(sdk.Level(1), start);
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    // The first 20 characters end just before the 0xff byte, so what stands in its place is left
    // open.
    EXPECT_EQ(lines[0]["values"]["note"].get<std::string>().substr(0, 20), "line\nbreak \"quoted\" ");
}

}  // namespace
}  // namespace pulpline::test
