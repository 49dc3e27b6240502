// Command-line options of the pulpline executable. Parsing refuses unknown or malformed flags with a
// message; the caller prints the usage line and exits 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pulpline {

struct Options {
    bool headless = false;
    std::optional<double> seconds;  // stop after this much game time
    std::optional<int> frames;      // stop after this many frames
    bool report = false;            // print the JSON report on standard output at exit
    std::string dataDir;            // empty: the user's data directory
    uint64_t seed = 1;
    int screenWidth = 1080, screenHeight = 1920;  // headless screen size
    bool screenGiven = false;
    int windowWidth = 540, windowHeight = 960;  // window size in points
    std::string screenshot;                     // window: write the last frame here as PNG
    std::optional<int> qualityStep;             // window: held at this quality step; none: the ladder picks
    std::string inputScript;                    // headless: scripted input file
    std::string levelsDir;                      // the level set to play; empty: the shipped assets/levels
    std::string audioOut;                       // headless: write the run's mixed sound here (WAV)
    bool autoplay = false;                      // the autopilot plays, level after level
    std::string recordFile;                     // headless: write the run's input here
    std::string replayFile;                     // headless: play a recorded run's input back
    bool checkLevels = false;                   // autoplay every level of a set once and report
    std::string checkLevelsDir;                 // the set to check; empty: --levels, else the shipped one
    // --endless: play generated levels from this seed on (with --check-levels: prove this many, from
    // the seed --seed gives).
    std::optional<uint32_t> endless;
    std::string editFile;  // the level file the editor opens
    bool seedGiven = false;
    bool verbose = false;
    bool help = false;
};

// Parses argv; on failure returns false and sets `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* UsageLine();
// $XDG_DATA_HOME/pulpline when that is an absolute path, else ~/.local/share/pulpline, else ./pulpline-data
// (and `warning` says why).
std::string DefaultDataDir(std::string* warning = nullptr);
// How many 1/60 s frames a headless run lasts: --frames, else --seconds, else 10 s.
long long HeadlessFrames(const Options& o);

}  // namespace pulpline
