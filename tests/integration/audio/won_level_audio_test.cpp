// The sound of a won and a lost level as `pulpline --headless --audio-out` writes it: level 1 played
// by the hand-written script in docs/input, once with the music and once without (the difference of
// the two files is the music alone), and a small level whose bomb a scripted loop closes the rope on.
// The figures a sound editor would show (sox --i, sox stat) are computed here from the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "engine/audio/wav_check.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kCountdownSeconds = 3.0;  // "3", "2", "1", then "GO!"

double Db(double fraction) { return fraction > 0.0 ? 20.0 * std::log10(fraction) : -200.0; }

size_t SampleAt(const std::vector<int16_t>& s, double seconds) {
    return std::min(s.size(), static_cast<size_t>(std::max(0.0, seconds) * kRate));
}

// Root mean square and peak of samples [from, to) seconds, as fractions of full scale.
struct Level {
    double rms = 0.0, peak = 0.0;
};
Level LevelOf(const std::vector<int16_t>& s, double from, double to) {
    const size_t a = SampleAt(s, from), b = SampleAt(s, to);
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

// The longest stretch of [from, to) whose 10 ms windows are all quieter than `dbfs` (RMS), seconds.
double LongestQuietRun(const std::vector<int16_t>& s, double from, double to, double dbfs) {
    constexpr double kWindow = 0.01;
    double run = 0.0, longest = 0.0;
    for (double t = from; t + kWindow <= to; t += kWindow) {
        run = Db(LevelOf(s, t, t + kWindow).rms) < dbfs ? run + kWindow : 0.0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The loudest 100 ms (RMS) of [from, to): how loud a moment sounds rather than its sharpest sample.
double Loudest(const std::vector<int16_t>& s, double from, double to) {
    double loudest = 0.0;
    for (double t = from; t + 0.1 <= to; t += 0.01) loudest = std::max(loudest, LevelOf(s, t, t + 0.1).rms);
    return loudest;
}

struct RunResult {
    nlohmann::json report;
    test::WavFile wav;
    double opened = 0.0;  // the main scene's load: the level opens with its countdown
};

// One headless run into its own folder; `prefs` (a JSON object) is the stored state it starts from.
RunResult Play(const fs::path& dir, const std::string& name, int frames, const std::string& script,
               const std::string& prefs = "", const std::string& levels = "") {
    RunResult run;
    const fs::path data = dir / name;
    fs::create_directories(data);
    if (!prefs.empty()) std::ofstream(data / "prefs.json") << prefs;
    const fs::path wav = dir / (name + ".wav");
    std::vector<std::string> args = {"--headless", "--frames",   std::to_string(frames), "--report",
                                     "--input",    script,       "--audio-out",          wav.string(),
                                     "--data-dir", data.string()};
    if (!levels.empty()) args.insert(args.end(), {"--levels", levels});
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, o, error)) << error;
    std::ostringstream out;
    EXPECT_EQ(RunGame(o, out), 0);
    run.report = nlohmann::json::parse(out.str());
    run.wav = test::ReadWav(wav.string());
    EXPECT_TRUE(run.wav.ok) << run.wav.error;
    if (run.report["sceneLoads"].size() == 2u) run.opened = run.report["sceneLoads"][1]["at"].get<double>();
    return run;
}

std::string DocsInput(const char* file) {
    return (fs::path(PULPLINE_ASSET_DIR).parent_path() / "docs" / "input" / file).string();
}

// Level 1's floor with a bomb between the start and the fruit, and a thumb that walks a loop round it:
// the rope closes on the bomb and is cut.
constexpr const char* kBombLevel = R"({"format": 1, "id": 0, "name": "Cut", "theme": 0, "maxRopeLength": 13,
  "light": 1.0, "camera": {"position": [0, 15.16, -10.39], "rotation": [60, 0, 0], "fov": 55},
  "player": {"position": [0, 0, -4.6], "rotation": [0, 0, 0], "bounds": [-4, 4, 0, 0, -6, 6]},
  "spool": [0, 0, -6.6],
  "fireworks": [{"position": [-3, 0, 5], "rotation": [-90, 0, 0]},
                {"position": [3, 0, 5], "rotation": [-90, 0, 0]}],
  "fruits": [{"type": "Orange", "position": [0, 0, 4.5], "scale": 1.2}],
  "obstacles": [{"type": "Bomb", "position": [0, 0, -2.5], "scale": 1.0}]})";
constexpr const char* kLoopRoundTheBomb =
    "249 down 540 1000\n250 move 700 1000\n310 move 540 840\n400 move 380 1000\n520 move 540 1160\n"
    "610 move 700 1000\n";

class WonLevelAudioTest : public ::testing::Test {
  protected:
    WonLevelAudioTest() {
        dir = fs::temp_directory_path() / (std::string("pulpline_level_audio_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~WonLevelAudioTest() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(WonLevelAudioTest, TheScriptedWinNeverFallsSilentHasMusicUnderItAndItsBurstStandsAboveACut) {
    constexpr int kFrames = 1200;  // 20 s: the win at about 11 s, then the fanfare and the music
    const RunResult win = Play(dir, "win", kFrames, DocsInput("level1_win.txt"));
    const RunResult effects =
        Play(dir, "effects", kFrames, DocsInput("level1_win.txt"), R"({"key_settings_music": 0})");
    ASSERT_TRUE(win.wav.ok && effects.wav.ok);
    ASSERT_EQ(win.report["levels"].size(), 1u);
    ASSERT_EQ(win.report["levels"][0]["result"], "won");
    ASSERT_EQ(effects.report["levels"], win.report["levels"]) << "the music changes nothing of the play";
    ASSERT_GT(win.opened, 1.0);
    const double go = win.opened + kCountdownSeconds;
    const double burst = win.opened + win.report["levels"][0]["seconds"].get<double>();
    const std::vector<int16_t>& mix = win.wav.samples;
    const std::vector<int16_t>& fx = effects.wav.samples;
    ASSERT_EQ(mix.size(), fx.size());

    // sox --i: a valid 16-bit mono 44.1 kHz file exactly as long as the run.
    const test::WavFile& f = win.wav;
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.sampleRate, kRate);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.byteRate, kRate * 2);
    EXPECT_EQ(mix.size(), static_cast<size_t>(kFrames) * kRate / 60);
    EXPECT_EQ(f.riffSize, f.fileSize - 8);
    // Never clipped, the loudest moment a little below full scale; silent through the start-up scene.
    const Level whole = LevelOf(mix, 0.0, 1e9);
    EXPECT_LT(whole.peak, 0.95) << "the limiter keeps the peak below full scale";
    int clipped = 0;
    for (int16_t s : mix) clipped += s == 32767 || s == -32768;
    EXPECT_EQ(clipped, 0);
    EXPECT_EQ(LevelOf(mix, 0.0, win.opened - 0.02).peak, 0.0);

    // "GO!" is where the countdown says: the effects fall silent after "1" and the GO beep starts.
    EXPECT_EQ(LevelOf(fx, go - 0.45, go - 0.01).peak, 0.0);
    EXPECT_GT(LevelOf(fx, go, go + 0.1).peak, 0.1);

    // No gap from "GO!" to the win, with the music and even without it: the creak starts as the rope is
    // held at its cap, before the squeeze.
    const double quiet = LongestQuietRun(mix, go, burst, -50.0);
    EXPECT_LE(quiet, 0.3);
    const double quietEffects = LongestQuietRun(fx, go, burst, -50.0);
    EXPECT_LE(quietEffects, 0.3);

    // The music alone: audible all through the play, under the effects; and all there is once the
    // fanfare is over.
    std::vector<int16_t> music(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        music[i] = static_cast<int16_t>(std::clamp(mix[i] - fx[i], -32768, 32767));
    const Level musicInPlay = LevelOf(music, go, burst - 0.1);
    const Level effectsInPlay = LevelOf(fx, go, burst - 0.1);
    EXPECT_GT(Db(musicInPlay.rms), -40.0) << "audible";
    EXPECT_LT(Db(musicInPlay.rms), Db(effectsInPlay.rms) - 3.0) << "under the effects";
    EXPECT_LT(LongestQuietRun(music, go, burst - 0.1, -50.0), 0.05) << "never drops out";
    const Level afterFanfare = LevelOf(mix, burst + 3.0, kFrames / 60.0);
    EXPECT_GT(Db(afterFanfare.rms), -40.0);
    EXPECT_EQ(LevelOf(fx, burst + 3.0, kFrames / 60.0).peak, 0.0) << "the effects are over by then";

    // The burst is the loudest moment of the win, well above the squeeze before it...
    const Level pop = LevelOf(mix, burst - 0.02, burst + 0.2);
    const Level squeezing = LevelOf(mix, burst - 1.0, burst - 0.05);
    EXPECT_GT(squeezing.rms, 0.01) << "the creak and squish of the squeeze";
    EXPECT_GT(pop.rms, 2.5 * squeezing.rms);
    EXPECT_EQ(pop.peak, whole.peak);

    // ... and louder than a cut, the snap, the bomb's blast and the sting of the game-over panel
    // together: by its peak (3 dB at least) and by its loudest tenth of a second.
    const fs::path levels = dir / "levels";
    fs::create_directories(levels);
    std::ofstream(levels / "000.json") << kBombLevel;
    std::ofstream(dir / "loop.txt") << kLoopRoundTheBomb;
    const RunResult lost = Play(dir, "lost", 960, (dir / "loop.txt").string(), "", levels.string());
    ASSERT_TRUE(lost.wav.ok);
    ASSERT_EQ(lost.report["levels"].size(), 1u);
    ASSERT_EQ(lost.report["levels"][0]["result"], "lost");
    ASSERT_EQ(lost.report["panel"], "GameOver") << "the sting has played";
    const double cutAt = lost.opened + lost.report["levels"][0]["seconds"].get<double>();
    const Level cut = LevelOf(lost.wav.samples, cutAt - 0.05, 1e9);
    EXPECT_GT(cut.peak, 0.1) << "the cut is heard";
    EXPECT_GT(Db(pop.peak), Db(cut.peak) + 3.0);
    const double popLoudness = Loudest(mix, burst - 0.05, burst + 0.3);
    const double cutLoudness =
        Loudest(lost.wav.samples, cutAt - 0.05, lost.wav.samples.size() / double(kRate));
    EXPECT_GT(popLoudness, cutLoudness);

    std::printf(
        "burst peak %.1f dBFS (loudest 100 ms %.1f dBFS RMS); cut peak %.1f dBFS (loudest 100 ms %.1f dBFS "
        "RMS); "
        "music %.1f dBFS RMS under effects at %.1f dBFS RMS; longest run below -50 dBFS from GO! to the win "
        "%.2f s (%.2f s without music)\n",
        Db(pop.peak), Db(popLoudness), Db(cut.peak), Db(cutLoudness), Db(musicInPlay.rms),
        Db(effectsInPlay.rms), quiet, quietEffects);
}

}  // namespace
}  // namespace pulpline
