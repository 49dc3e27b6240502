/*
 * Checks how command-line words become an Options, without starting the game. ParseOptions is
 * given good and bad argument lists, and either the fields it set or the exact error text is
 * compared. The rest covers values worked out from elsewhere: HeadlessFrames turns the run length
 * into frames, UsageLine gives the help text, and DefaultDataDir picks the data folder from the
 * environment, which ScopedEnv changes and puts back.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pulpline {
namespace {

TEST(OptionsTest, AHeadlessRunLastsSixtyFramesForEverySecondExactly) {
    // Seconds are multiplied by 60 and rounded to the nearest frame: 0.0083 gives 0.498 and so 0,
    // while 0.0084 gives 0.504 and so 1. The large values need more than float precision. Near a
    // million a float moves in steps of 0.0625, so 999999.9 would become 999999.875 and give
    // 59999992.5 frames in place of 59999994.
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
    // A frame count is used as given, with no conversion.
    EXPECT_EQ(HeadlessFrames(o), 7);
}

// Every refusal, word for word: scripts and players read these, and each flag's row must keep them.
TEST(OptionsTest, EveryRefusedFlagSaysWhyInItsOwnWords) {
    // The first rows are flags refused for their own value, the later ones flags that are fine
    // alone but not together. The edges are tried just outside the range: 15 and 16385 pixels,
    // 1000001 seconds. A recording of 86401 seconds would be 5184060 frames, 60 over the limit of
    // 5184000, though a run of that length without --record is allowed.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown flag \"--bogus\""},
        {{"--head\x1b[less"}, "unknown flag \"--head\\u001b[less\""},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "abc"}, "--seconds takes a number of seconds from 0 to 1000000, not \"abc\""},
        {{"--seconds", "-1"}, "--seconds takes a number of seconds from 0 to 1000000, not \"-1\""},
        {{"--seconds", "1000001"}, "--seconds takes a number of seconds from 0 to 1000000, not \"1000001\""},
        {{"--frames", "-3"}, "--frames takes a whole number >= 0, not \"-3\""},
        {{"--frames", "100000001"}, "--frames takes a whole number >= 0, not \"100000001\""},
        {{"--frames", "2.5"}, "--frames takes a whole number >= 0, not \"2.5\""},
        {{"--seed", "-1"}, "--seed takes a whole number >= 0, not \"-1\""},
        {{"--seed", "99999999999999999999"},
         "--seed takes a whole number >= 0, not \"99999999999999999999\""},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--screen", "10x"}, "--screen takes WIDTHxHEIGHT in pixels (16 to 16384), not \"10x\""},
        {{"--screen", "15x100"}, "--screen takes WIDTHxHEIGHT in pixels (16 to 16384), not \"15x100\""},
        {{"--size", "100x16385"}, "--size takes WIDTHxHEIGHT in pixels (16 to 16384), not \"100x16385\""},
        {{"--size", "100"}, "--size takes WIDTHxHEIGHT in pixels (16 to 16384), not \"100\""},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--quality", "ultra"}, "--quality takes high, medium, low, lowest or auto, not \"ultra\""},
        {{"--quality", "High"}, "--quality takes high, medium, low, lowest or auto, not \"High\""},
        {{"--audio-out", ""}, "--audio-out needs a file name"},
        {{"--input"}, "--input needs a value"},
        {{"--levels", ""}, "--levels needs a folder of level files"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--replay"}, "--replay needs a value"},
        {{"--autoplay", "--input", "s"}, "give either --autoplay or --input, not both"},
        {{"--headless", "--replay", "r", "--record", "w"},
         "--replay plays a recording's input alone: not with --autoplay, --input or --record"},
        {{"--headless", "--replay", "r", "--input", "s"},
         "--replay plays a recording's input alone: not with --autoplay, --input or --record"},
        {{"--record", "w"}, "--record needs --headless"},
        {{"--replay", "r"}, "--replay needs --headless"},
        {{"--check-levels", "--report"},
         "--check-levels runs on its own (with --levels, --endless, --seed or --verbose only)"},
        {{"--check-levels", "--frames", "3"},
         "--check-levels runs on its own (with --levels, --endless, --seed or --verbose only)"},
        {{"--audio-out", "a.wav"}, "--audio-out needs --headless"},
        {{"--seconds", "1", "--frames", "2"}, "give either --seconds or --frames, not both"},
        {{"--headless", "--record", "w", "--seconds", "86401"},
         "--record takes runs of at most 5184000 frames (a day of play); ask for fewer with --frames or "
         "--seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, o, error));
        // Compares the whole text, so a refusal that comes from a different rule than the one
        // intended fails here too.
        EXPECT_EQ(error, c.error);
    }
}

// One long command line sets many fields at once, each with a different value, so a flag that
// wrote into another's field would show. Later parses start from a fresh Options, to test defaults
// and flags that depend on the next word.
TEST(OptionsTest, EachFlagSetsItsOwnField) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(
        {"--headless",  "--report", "--verbose", "-h",      "--frames", "12",      "--seed",       "7",
         "--data-dir",  "d",        "--screen",  "320x480", "--size",   "200x300", "--screenshot", "s.png",
         "--audio-out", "a.wav",    "--input",   "",        "--levels", "l",       "--record",     "r"},
        o, error))
        << error;
    // seedGiven and screenGiven record that the flag was present, which the numbers alone cannot
    // tell: a seed equal to the default would look the same as none.
    EXPECT_TRUE(o.headless && o.report && o.verbose && o.help && o.seedGiven && o.screenGiven);
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "d");
    // --screen and --size take the same form but fill different pairs, so the two are given
    // different numbers.
    EXPECT_EQ(std::make_pair(o.screenWidth, o.screenHeight), std::make_pair(320, 480));
    EXPECT_EQ(std::make_pair(o.windowWidth, o.windowHeight), std::make_pair(200, 300));
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.audioOut, "a.wav");
    EXPECT_EQ(o.inputScript, "");  // an empty script name is refused when the run opens it
    EXPECT_EQ(o.levelsDir, "l");
    EXPECT_EQ(o.recordFile, "r");
    EXPECT_FALSE(o.qualityStep) << "the ladder picks unless told";

    // --quality names a step of the ladder; auto lets it pick again.
    ASSERT_TRUE(ParseOptions({"--quality", "low"}, o = Options{}, error)) << error;
    // Steps count from 0 in the order high, medium, low, lowest, so low is 2.
    EXPECT_EQ(o.qualityStep, 2);
    // The later flag wins: auto clears the step that lowest had just set, leaving the field empty
    // as if --quality had not been given.
    ASSERT_TRUE(ParseOptions({"--quality", "lowest", "--quality", "auto"}, o = Options{}, error)) << error;
    EXPECT_FALSE(o.qualityStep);

    // --check-levels takes the next word as its folder unless that is another flag.
    ASSERT_TRUE(ParseOptions({"--check-levels", "--seed", "3"}, o = Options{}, error)) << error;
    EXPECT_TRUE(o.checkLevels);
    // An empty folder here means that none was named; checkLevels is what tells that the check was
    // asked for.
    EXPECT_EQ(o.checkLevelsDir, "");
    EXPECT_EQ(o.seed, 3u);
    ASSERT_TRUE(ParseOptions({"--levels", "l", "--check-levels", "x", "--verbose"}, o = Options{}, error))
        << error;
    // Here the next word is not a flag, so it becomes the folder to check, and --levels before it
    // keeps its own field.
    EXPECT_EQ(o.checkLevelsDir, "x");
    EXPECT_TRUE(o.verbose);
}

// The text is compared character by character, so a new flag, a changed order or a different line
// break means updating it here. Continuation lines start 16 columns in, under the first bracket,
// and the second form lines up its program name with the first.
TEST(OptionsTest, TheUsageTextListsBothFormsWrappedToTheTerminal) {
    EXPECT_STREQ(
        UsageLine(),
        "usage: pulpline [--headless] [--seconds S | --frames N] [--report] [--data-dir DIR] [--seed N]\n"
        "                [--screen WxH] [--size WxH] [--screenshot FILE.png] [--quality STEP]\n"
        "                [--input FILE] [--levels DIR] [--audio-out FILE.wav] [--autoplay]\n"
        "                [--record FILE | --replay FILE] [--endless N] [--verbose] [--help]\n"
        "                [--edit FILE.json]\n"
        "       pulpline --check-levels [DIR] [--seed N] [--endless N] [--verbose]");
}

// Sets an environment variable for the test's length (unset when `value` is null).
class ScopedEnv {
  public:
    // Saves the old value before changing it. It is copied into a string because the pointer from
    // getenv may no longer be valid once setenv or unsetenv has run.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores a variable that was set, even to an empty text, and removes one that was not there
    // before, so later tests see the environment unchanged.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable did not exist, which differs from a variable set to "".
    std::optional<std::string> old_;
};

TEST(OptionsTest, TheDataFolderFollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
    // An absolute XDG_DATA_HOME wins and gets "/pulpline" added. Otherwise HOME is used with
    // ".local/share/pulpline" beneath it. With neither, the folder is the relative
    // "pulpline-data", the one outcome that comes with a warning. A null entry means the variable
    // is unset.
    const struct {
        const char* xdg;
        const char* home;
        const char* dir;
        bool warned;
    } cases[] = {{"/xdg", "/home/p", "/xdg/pulpline", false},
                 // Relative or empty: ignored, as if it were not set.
                 {"rel/xdg", "/home/p", "/home/p/.local/share/pulpline", false},
                 {"./xdg", "/home/p", "/home/p/.local/share/pulpline", false},
                 {"", "/home/p", "/home/p/.local/share/pulpline", false},
                 {nullptr, "/home/p", "/home/p/.local/share/pulpline", false},
                 {"rel/xdg", nullptr, "pulpline-data", true},
                 {nullptr, nullptr, "pulpline-data", true}};
    for (const auto& c : cases) {
        // A null pointer cannot be printed as text, so an unset variable gets a label of its own.
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Both live until the end of the loop body, so the variables are put back before the next
        // case sets them again.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        std::string warning;
        EXPECT_EQ(DefaultDataDir(&warning), c.dir);
        // Checks the warning both ways: present for the fallback folder and absent when a proper
        // one was found.
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
    }
}

}  // namespace
}  // namespace pulpline
