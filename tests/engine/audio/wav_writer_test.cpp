/*
 * Writes small WAV files into the temporary directory and reads them back with ReadWav, so the
 * header and samples are judged from the bytes on disk. The conversion to 16 bits is tested by
 * itself first, and the file test then uses ToPcm for its expected values. A file has to be
 * closed, by Close or by the destructor, before it is read.
 */
#include "engine/audio/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "engine/audio/audio_format.h"
#include "wav_check.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// The running test's name keeps files of different tests apart. Call it only inside a test, as
// there is no current test info elsewhere.
fs::path TempFile(const char* name) {
    return fs::temp_directory_path() /
           (std::string("pulpline_wav_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            name);
}

// The scale is 32767 both ways, so -1 gives -32767 and not -32768. 0.5 becomes 16383.5 and rounds
// to 16384; -0.25 becomes -8191.75 and rounds to -8192. Infinity is not clamped like 3 or -7 but
// becomes 0, as NaN does.
TEST(WavWriterTest, SamplesBecomeRoundedClampedSixteenBitSteps) {
    struct Case {
        float in;
        int16_t out;
    } cases[] = {
        {0.0f, 0},
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.5f, 16384},
        {-0.25f, -8192},
        {1.0f / 32767.0f, 1},
        {0.4f / 32767.0f, 0},
        {3.0f, 32767},
        {-7.0f, -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WavWriter::ToPcm(c.in), c.out) << c.in;
}

TEST(WavWriterTest, AFileHoldsAValidHeaderAndEverySampleInOrder) {
    const fs::path path = TempFile(".wav");
    // More than one internal block, and a count that is not a multiple of it.
    std::vector<float> samples(10007);
    // A sawtooth from -1 to 0.99 in steps of 0.01, so a lost or swapped sample shows up as a
    // mismatch.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
    {
        WavWriter w;
        std::string error;
        ASSERT_TRUE(w.Open(path.string(), kAudioSampleRate, error)) << error;
        // A first write of three samples makes the second begin partway into a block.
        w.Write(samples.data(), 3);
        w.Write(samples.data() + 3, static_cast<int>(samples.size()) - 3);
        EXPECT_EQ(w.samplesWritten(), 10007);
        EXPECT_TRUE(w.Close());
        // Closing again must still report success.
        EXPECT_TRUE(w.Close());
    }
    const test::WavFile f = test::ReadWav(path.string());
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.sampleRate, 44100);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.byteRate, 44100 * 2);
    EXPECT_EQ(f.blockAlign, 2);
    EXPECT_EQ(f.dataSize, 10007u * 2);
    // The RIFF size leaves out its own tag and size field: 20,058 bytes in the file, 20,050 in the
    // field.
    EXPECT_EQ(f.riffSize, f.fileSize - 8);
    EXPECT_EQ(f.fileSize, 44u + 10007u * 2);
    ASSERT_EQ(f.samples.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(f.samples[i], WavWriter::ToPcm(samples[i])) << i;
    fs::remove(path);
}

TEST(WavWriterTest, AnEmptyRunIsAValidEmptyFileAndABadPathIsRefused) {
    const fs::path path = TempFile(".wav");
    {
        WavWriter w;
        std::string error;
        ASSERT_TRUE(w.Open(path.string(), kAudioSampleRate, error));
    }  // closed by the destructor
    const test::WavFile f = test::ReadWav(path.string());
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_TRUE(f.samples.empty());
    EXPECT_EQ(f.fileSize, 44u);
    fs::remove(path);

    WavWriter w;
    std::string error;
    EXPECT_FALSE(w.Open((fs::temp_directory_path() / "no_such_dir_pulpline" / "x.wav").string(),
                        kAudioSampleRate, error));
    // The message has to name the path that failed.
    EXPECT_NE(error.find("no_such_dir_pulpline"), std::string::npos) << error;
    EXPECT_FALSE(w.isOpen());
    // With no file open, an empty write must simply return.
    w.Write(nullptr, 0);
}

}  // namespace
}  // namespace pulpline
