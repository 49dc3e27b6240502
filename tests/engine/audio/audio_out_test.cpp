// The runner's --audio-out: a headless run writes its mixed sound, as long as the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "app/options.h"
#include "wav_check.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory named after it, for the sound file and the game's data, and
// removes it afterwards.
class AudioOutTest : public ::testing::Test {
  protected:
    AudioOutTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_audio_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~AudioOutTest() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AudioOutTest, AHeadlessRunWritesAWavAsLongAsItsGameTime) {
    const fs::path wav = dir / "run.wav";
    // The same length asked for in two ways: 2.5 s at 60 frames a second is 150 frames. Both
    // passes write the same file, so the second must replace the first; appending would break the
    // size check.
    for (const char* flag : {"--seconds", "--frames"}) {
        SCOPED_TRACE(flag);
        Options o;
        std::string error;
        const std::string amount = std::string(flag) == "--seconds" ? "2.5" : "150";
        ASSERT_TRUE(ParseOptions(
            {"--headless", flag, amount, "--audio-out", wav.string(), "--data-dir", (dir / "data").string()},
            o, error))
            << error;
        EXPECT_EQ(o.audioOut, wav.string());
        std::ostringstream out;
        ASSERT_EQ(RunGame(o, out), 0);

        const test::WavFile f = test::ReadWav(wav.string());
        ASSERT_TRUE(f.ok) << f.error;
        EXPECT_EQ(f.format, 1);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.sampleRate, 44100);
        EXPECT_EQ(f.bits, 16);
        // 150 frames of 1/60 s: 2.5 s of samples, to the sample.
        EXPECT_EQ(f.samples.size(), 110250u);
        // A 44-byte header, then 2 bytes for each 16-bit mono sample: 220544 bytes.
        EXPECT_EQ(f.fileSize, 44u + 2u * 110250u);
        // Silent through the start-up scene (1.1 s); then the level's countdown beeps. Never clipped.
        const size_t startup = 44100 * 11 / 10;
        // startup is 48510 samples. The multiplication comes first there, since 11 / 10 alone
        // would be 1 in integers.
        for (size_t i = 0; i < startup; ++i) ASSERT_EQ(f.samples[i], 0) << "sample " << i;
        int peak = 0;
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : f.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 1000) << "the countdown's first beep";
        // Full scale in either direction fails here, so a sample that reached the limit is treated
        // as clipped.
        EXPECT_LT(peak, 32767);
    }
}

TEST_F(AudioOutTest, BadAudioOutFlagsAndUnwritableFilesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--headless", "--audio-out"}, "--audio-out needs a value"},
        {{"--headless", "--audio-out", ""}, "--audio-out needs a file name"},
        {{"--audio-out", "x.wav"}, "--audio-out needs --headless"},
    };
    // These are refused while parsing, with the exact text, before a game is started.
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }

    Options o;
    std::string error;
    // A path in a folder that does not exist still parses; the failure shows up only when the run
    // tries to write there, and RunGame then returns 2.
    ASSERT_TRUE(ParseOptions({"--headless", "--frames", "3", "--audio-out",
                              (dir / "missing" / "x.wav").string(), "--data-dir", (dir / "data").string()},
                             o, error));
    std::ostringstream out;
    testing::internal::CaptureStderr();
    // EXPECT rather than ASSERT: leaving the test here would skip the call that ends the stderr
    // capture.
    EXPECT_EQ(RunGame(o, out), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

}  // namespace
}  // namespace pulpline
