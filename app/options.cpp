/*
 * Turns the command line into an Options value, or into a message saying why it was refused. The
 * kFlags table ties each flag to a handler that checks its value and stores it; once the flags
 * have been applied, CheckCombinations tests the rules that span several of them and can rely on
 * single values being in range. The usage text is built from the same table, so the two stay in
 * step. DefaultDataDir and HeadlessFrames settle what the command line may leave open: where data
 * is kept and how long a headless run lasts.
 */
#include "app/options.h"

#include "app/flag_table.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "backend/gl/quality_ladder.h"
#include "backend/headless/input_record.h"
#include "engine/log/escaped.h"

namespace pulpline {

std::string DefaultDataDir(std::string* warning) {
    // A relative XDG_DATA_HOME is to be ignored, as if unset: it would follow the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/pulpline";
    // An empty HOME counts as unset; otherwise the path would begin at the root folder.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/pulpline";
    // The warning is optional for the caller, and it is left untouched when one of the folders
    // above was found.
    if (warning)
        *warning =
            "neither XDG_DATA_HOME (as an absolute path) nor HOME is set; keeping preferences and analytics "
            "in ./pulpline-data";
    return "pulpline-data";
}

// An explicit frame count wins over seconds, and with neither the run lasts 600 frames.
long long HeadlessFrames(const Options& o) {
    constexpr long long kFramesPerSecond = 60;
    if (o.frames) return *o.frames;
    if (!o.seconds) return 10 * kFramesPerSecond;
    // Whole seconds are counted in integers; only the fraction of a second is rounded to a frame.
    const double seconds = *o.seconds;  // 0 to 1000000, checked when parsed
    // Seconds are not negative, so the cast rounds down. For 2.5 s, whole is 2, giving 120 frames,
    // and the remaining 0.5 s rounds to 30, so 150 in all.
    const auto whole = static_cast<long long>(seconds);
    return whole * kFramesPerSecond +
           std::llround((seconds - static_cast<double>(whole)) * static_cast<double>(kFramesPerSecond));
}

namespace {

constexpr double kMaxSeconds = 1000000.0;

// Accepts a finite number that fills the whole string. On failure out keeps its old value, as it
// does in ParseInt.
bool ParseNumber(const std::string& s, double& out) {
    // strtod reads nothing from an empty string and leaves end at its start, which is also its
    // end, so the test below would take it for 0.
    if (s.empty()) return false;
    // strtod sets errno on a range error but does not clear it on success, so a leftover value
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The comparison with end refuses trailing text such as "12x". isfinite is needed because
    // strtod itself accepts "inf" and "nan".
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed, so "010" is ten and "0x10" is refused at the x.
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

// Splits at the first x: "1080x1920" gives 1080 and 1920, while "10x20x30" leaves "20x30" for the
// second number and is refused. w and h are written only when both numbers pass.
bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!ParseInt(s.substr(0, x), a) || !ParseInt(s.substr(x + 1), b)) return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The member is a template argument, so each use in the table is a plain function with the
// handlers' common signature and needs no captured state.
template <bool Options::*Field>
bool Switch(Options& o, std::string_view, const std::string&, std::string&) {
    o.*Field = true;
    return true;
}

// Stores the value unchecked, even an empty one; flags that must name something go through
// NonEmpty instead.
template <std::string Options::*Field>
bool Take(Options& o, std::string_view, const std::string& value, std::string&) {
    o.*Field = value;
    return true;
}

// A value that may not be empty; `what` says what it names.
bool NonEmpty(std::string_view flag, const std::string& value, const char* what, std::string& field,
              std::string& error) {
    if (value.empty()) {
        error = std::string(flag) + " needs " + what;
        return false;
    }
    field = value;
    return true;
}

bool Seconds(Options& o, std::string_view, const std::string& v, std::string& error) {
    double s = 0;
    // The run length becomes a frame count, which must stay countable.
    if (!ParseNumber(v, s) || s < 0 || s > kMaxSeconds) {
        error = "--seconds takes a number of seconds from 0 to 1000000, not \"" + Escaped(v) + "\"";
        return false;
    }
    o.seconds = s;
    return true;
}

bool Frames(Options& o, std::string_view, const std::string& v, std::string& error) {
    long long n = 0;
    // The upper bound also keeps the cast to int below in range.
    if (!ParseInt(v, n) || n < 0 || n > 100000000) {
        error = "--frames takes a whole number >= 0, not \"" + Escaped(v) + "\"";
        return false;
    }
    o.frames = static_cast<int>(n);
    return true;
}

bool Seed(Options& o, std::string_view, const std::string& v, std::string& error) {
    long long n = 0;
    if (!ParseInt(v, n) || n < 0) {
        error = "--seed takes a whole number >= 0, not \"" + Escaped(v) + "\"";
        return false;
    }
    o.seed = static_cast<uint64_t>(n);
    // Lets a seed given as 1 be told from the default, which is 1 as well.
    o.seedGiven = true;
    return true;
}

// With --check-levels, how many generated levels to prove; otherwise the seed to start them at.
bool Endless(Options& o, std::string_view, const std::string& v, std::string& error) {
    long long n = 0;
    // Seeds are kept as preference integers.
    if (!ParseInt(v, n) || n < 0 || n > 2147483647) {
        error = "--endless takes a whole number from 0 to 2147483647, not \"" + Escaped(v) + "\"";
        return false;
    }
    o.endless = static_cast<uint32_t>(n);
    return true;
}

// Shared by --screen and --size, which is why the flag's name is passed in for the message.
bool Size(std::string_view flag, const std::string& v, int& w, int& h, std::string& error) {
    if (!ParseSize(v, w, h)) {
        error = Escaped(flag) + " takes WIDTHxHEIGHT in pixels (16 to 16384), not \"" + Escaped(v) + "\"";
        return false;
    }
    return true;
}

// A step of the quality ladder by name, or "auto" (the ladder picks).
bool Quality(Options& o, std::string_view, const std::string& v, std::string& error) {
    if (v == "auto") {
        o.qualityStep.reset();
        return true;
    }
    // An unknown name leaves the step empty, which would read as "auto", so it has to be reported
    // as an error here.
    o.qualityStep = gl::QualityStepNamed(v);
    if (!o.qualityStep)
        error = "--quality takes high, medium, low, lowest or auto, not \"" + Escaped(v) + "\"";
    return o.qualityStep.has_value();
}

using F = FlagValue;
using S = FlagShown;

// The order is the usage text's.
constexpr FlagRow kFlags[] = {
    {"--headless", "", F::None, "", S::Optional, S::No, false, Switch<&Options::headless>},
    {"--seconds", "", F::Required, "S", S::Optional, S::No, true, Seconds},
    {"--frames", "", F::Required, "N", S::Optional, S::No, false, Frames},
    {"--report", "", F::None, "", S::Optional, S::No, false, Switch<&Options::report>},
    {"--data-dir", "", F::Required, "DIR", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a folder", o.dataDir, e);
     }},
    {"--seed", "", F::Required, "N", S::Optional, S::Optional, false, Seed},
    {"--screen", "", F::Required, "WxH", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         if (!Size(f, v, o.screenWidth, o.screenHeight, e)) return false;
         // Set only after the size was accepted, so it never marks a refused value.
         o.screenGiven = true;
         return true;
     }},
    {"--size", "", F::Required, "WxH", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return Size(f, v, o.windowWidth, o.windowHeight, e);
     }},
    {"--screenshot", "", F::Required, "FILE.png", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a file name", o.screenshot, e);
     }},
    {"--quality", "", F::Required, "STEP", S::Optional, S::No, false, Quality},
    // An empty name is refused when the run opens it.
    {"--input", "", F::Required, "FILE", S::Optional, S::No, false, Take<&Options::inputScript>},
    {"--levels", "", F::Required, "DIR", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a folder of level files", o.levelsDir, e);
     }},
    {"--audio-out", "", F::Required, "FILE.wav", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a file name", o.audioOut, e);
     }},
    {"--autoplay", "", F::None, "", S::Optional, S::No, false, Switch<&Options::autoplay>},
    {"--record", "", F::Required, "FILE", S::Optional, S::No, true,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a file name", o.recordFile, e);
     }},
    {"--replay", "", F::Required, "FILE", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a file name", o.replayFile, e);
     }},
    {"--endless", "", F::Required, "N", S::Optional, S::Optional, false, Endless},
    {"--verbose", "", F::None, "", S::Optional, S::Optional, false, Switch<&Options::verbose>},
    {"--help", "-h", F::None, "", S::Optional, S::No, false, Switch<&Options::help>},
    {"--edit", "", F::Required, "FILE.json", S::Optional, S::No, false,
     [](Options& o, std::string_view f, const std::string& v, std::string& e) {
         return NonEmpty(f, v, "a level file", o.editFile, e);
     }},
    // The folder is optional: the next word, unless it is another flag.
    {"--check-levels", "", F::Optional, "DIR", S::No, S::Required, false,
     [](Options& o, std::string_view, const std::string& v, std::string&) {
         // The folder may be empty, so a separate switch records that the flag was given at all.
         o.checkLevels = true;
         o.checkLevelsDir = v;
         return true;
     }},
};

// The rules between flags, once each flag has been taken on its own.
bool CheckCombinations(const Options& o, std::string& error) {
    // Each rule returns as soon as it is broken, so error names the first conflict in this order.
    if (o.autoplay && !o.inputScript.empty()) {
        error = "give either --autoplay or --input, not both";
        return false;
    }
    if (!o.replayFile.empty() && (o.autoplay || !o.inputScript.empty() || !o.recordFile.empty())) {
        error = "--replay plays a recording's input alone: not with --autoplay, --input or --record";
        return false;
    }
    // Only a headless run has the fixed clock a recording is played back by.
    if ((!o.recordFile.empty() || !o.replayFile.empty()) && !o.headless) {
        // Giving both flags was refused above, so exactly one of them is set here and the message
        // can name it.
        error =
            (o.recordFile.empty() ? std::string("--replay") : std::string("--record")) + " needs --headless";
        return false;
    }
    // seconds and frames are optionals tested for presence, so "--seconds 0" conflicts as well.
    if (o.checkLevels && (o.autoplay || !o.recordFile.empty() || !o.replayFile.empty() ||
                          !o.inputScript.empty() || o.report || o.seconds || o.frames)) {
        error = "--check-levels runs on its own (with --levels, --endless, --seed or --verbose only)";
        return false;
    }
    // endless is also tested for presence: a count of 0 still asks for generated levels.
    if (o.checkLevels && o.endless && (!o.checkLevelsDir.empty() || !o.levelsDir.empty())) {
        error = "--check-levels --endless proves generated levels, not a level set";
        return false;
    }
    // A recording names the level it starts on by its id in the set.
    if ((!o.replayFile.empty() || !o.recordFile.empty()) && o.endless) {
        error =
            "--endless starts on a generated level, which a recording cannot name: not with --record or "
            "--replay";
        return false;
    }
    // The editor plays the one level it edits, from nothing saved.
    if (!o.editFile.empty() && (o.autoplay || o.checkLevels || !o.recordFile.empty() ||
                                !o.replayFile.empty() || !o.levelsDir.empty() || o.endless)) {
        error =
            "--edit edits one level file (not with --autoplay, --check-levels, --record, --replay, "
            "--levels or --endless)";
        return false;
    }
    // A window plays its sound live; only a headless run has a clock to write a file by.
    if (!o.audioOut.empty() && !o.headless) {
        error = "--audio-out needs --headless";
        return false;
    }
    // HeadlessFrames would silently prefer frames, so the pair is refused before it is called
    // below.
    if (o.seconds && o.frames) {
        error = "give either --seconds or --frames, not both";
        return false;
    }
    // Nothing would play back a longer recording.
    if (!o.recordFile.empty() && HeadlessFrames(o) > kMaxRecordFrames) {
        // The count comes from HeadlessFrames, so the limit covers a run given in frames or in
        // seconds, and the 10 s default passes through the same test.
        error = "--record takes runs of at most " + std::to_string(kMaxRecordFrames) +
                " frames (a day of play); ask for fewer with --frames or --seconds";
        return false;
    }
    return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    // The handlers write straight into o, so after a refused combination it already holds the
    // flags' values; use it only when this returns true.
    return ApplyFlags(kFlags, args, o, error) && CheckCombinations(o, error);
}

const char* UsageLine() {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid; a plain local would leave it dangling.
    static const std::string text = UsageText(kFlags);
    return text.c_str();
}

}  // namespace pulpline
