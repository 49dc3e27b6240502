// The sound of a won level as `pulpline --headless --audio-out` writes it: level 1 played by the hand-
// written script in docs/input. The figures a sound editor would show (sox --i, sox stat) are computed
// here from the file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "engine/audio/wav_check.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

// Root mean square and peak of samples [from, to) seconds, as fractions of full scale.
struct Level {
    double rms = 0.0, peak = 0.0;
};
Level LevelOf(const std::vector<int16_t>& s, double from, double to) {
    const size_t a = std::min(s.size(), static_cast<size_t>(std::max(0.0, from) * kRate));
    const size_t b = std::min(s.size(), static_cast<size_t>(std::max(0.0, to) * kRate));
    Level l;
    if (b <= a) return l;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) {
        const double v = s[i] / 32768.0;
        sum += v * v;
        l.peak = std::max(l.peak, std::fabs(v));
    }
    l.rms = std::sqrt(sum / static_cast<double>(b - a));
    return l;
}

TEST(WonLevelAudioTest, TheScriptedWinSoundsSilentQuietLoudAndNeverClips) {
    const fs::path dir = fs::temp_directory_path() / "pulpline_won_level_audio";
    fs::remove_all(dir);
    const fs::path wav = dir / "win.wav";
    const std::string script =
        (fs::path(PULPLINE_ASSET_DIR).parent_path() / "docs" / "input" / "level1_win.txt").string();
    constexpr int kFrames = 1200;  // 20 s: the win at about 11 s, then quiet
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--frames", std::to_string(kFrames), "--report", "--input",
                              script, "--audio-out", wav.string(), "--data-dir", (dir / "data").string()},
                             o, error))
        << error;
    std::ostringstream out;
    ASSERT_EQ(RunGame(o, out), 0);
    const nlohmann::json report = nlohmann::json::parse(out.str());
    ASSERT_EQ(report["levels"].size(), 1u);
    ASSERT_EQ(report["levels"][0]["result"], "won");
    // The level opens with the main scene's load; the burst ends it.
    ASSERT_EQ(report["sceneLoads"].size(), 2u);
    const double opened = report["sceneLoads"][1]["at"].get<double>();
    const double burst = opened + report["levels"][0]["seconds"].get<double>();

    // sox --i: a valid 16-bit mono 44.1 kHz file exactly as long as the run.
    const test::WavFile f = test::ReadWav(wav.string());
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.sampleRate, kRate);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.byteRate, kRate * 2);
    EXPECT_EQ(f.samples.size(), static_cast<size_t>(kFrames) * kRate / 60);
    EXPECT_EQ(f.riffSize, f.fileSize - 8);

    // sox stat: never clipped, the loudest moment a little below full scale.
    const Level whole = LevelOf(f.samples, 0.0, 1e9);
    EXPECT_LT(whole.peak, 0.95) << "the limiter keeps the peak below full scale";
    int clipped = 0;
    for (int16_t s : f.samples) clipped += s == 32767 || s == -32768;
    EXPECT_EQ(clipped, 0);

    // Silent where nothing happens: the start-up scene, and the end of the run after the fanfare.
    EXPECT_EQ(LevelOf(f.samples, 0.0, opened - 0.02).peak, 0.0);
    EXPECT_EQ(LevelOf(f.samples, burst + 3.0, kFrames / 60.0).peak, 0.0);
    // Loud where the fruit bursts: the pop and splash stand well above the squeezing just before it,
    // and are the loudest moment of the run.
    const Level pop = LevelOf(f.samples, burst - 0.02, burst + 0.2);
    const Level squeezing = LevelOf(f.samples, burst - 1.0, burst - 0.05);
    EXPECT_GT(squeezing.rms, 0.01) << "the creak and squish of the squeeze";
    EXPECT_GT(pop.peak, 0.5);
    EXPECT_GT(pop.rms, 2.5 * squeezing.rms);
    EXPECT_EQ(pop.peak, whole.peak);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline
