#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "backend/gl/quality_ladder.h"
#include "backend/headless/input_record.h"
#include "engine/log/escaped.h"

namespace pulpline {

const char* UsageLine() {
    return "usage: pulpline [--headless] [--seconds S | --frames N] [--report] [--data-dir DIR] [--seed N]\n"
           "                [--screen WxH] [--size WxH] [--screenshot FILE.png] [--quality STEP]\n"
           "                [--input FILE] [--levels DIR] [--audio-out FILE.wav] [--autoplay]\n"
           "                [--record FILE | --replay FILE] [--verbose] [--help]\n"
           "       pulpline --check-levels [DIR] [--seed N] [--verbose]";
}

std::string DefaultDataDir(std::string* warning) {
    // A relative XDG_DATA_HOME is to be ignored, as if unset: it would follow the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/pulpline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/pulpline";
    if (warning)
        *warning =
            "neither XDG_DATA_HOME (as an absolute path) nor HOME is set; keeping preferences and analytics "
            "in ./pulpline-data";
    return "pulpline-data";
}

long long HeadlessFrames(const Options& o) {
    constexpr long long kFramesPerSecond = 60;
    if (o.frames) return *o.frames;
    if (!o.seconds) return 10 * kFramesPerSecond;
    // Whole seconds are counted in integers; only the fraction of a second is rounded to a frame.
    const double seconds = *o.seconds;  // 0 to 1000000, checked when parsed
    const auto whole = static_cast<long long>(seconds);
    return whole * kFramesPerSecond +
           std::llround((seconds - static_cast<double>(whole)) * static_cast<double>(kFramesPerSecond));
}

constexpr double kMaxSeconds = 1000000.0;

static bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

static bool ParseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

static bool ParseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!ParseInt(s.substr(0, x), a) || !ParseInt(s.substr(x + 1), b)) return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = Escaped(a) + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--report")
            o.report = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            // The run length becomes a frame count, which must stay countable.
            if (!ParseNumber(v, s) || s < 0 || s > kMaxSeconds) {
                error = "--seconds takes a number of seconds from 0 to 1000000, not \"" + Escaped(v) + "\"";
                return false;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0 || n > 100000000) {
                error = "--frames takes a whole number >= 0, not \"" + Escaped(v) + "\"";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0) {
                error = "--seed takes a whole number >= 0, not \"" + Escaped(v) + "\"";
                return false;
            }
            o.seed = static_cast<uint64_t>(n);
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            o.dataDir = v;
        } else if (a == "--screen" || a == "--size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            if (!ParseSize(v, w, h)) {
                error =
                    Escaped(a) + " takes WIDTHxHEIGHT in pixels (16 to 16384), not \"" + Escaped(v) + "\"";
                return false;
            }
            if (a == "--screen") {
                o.screenWidth = w;
                o.screenHeight = h;
                o.screenGiven = true;
            } else {
                o.windowWidth = w;
                o.windowHeight = h;
            }
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            o.screenshot = v;
        } else if (a == "--quality") {
            if (!value(v)) return false;
            if (v == "auto") {
                o.qualityStep.reset();
            } else if (const std::optional<int> step = gl::QualityStepNamed(v)) {
                o.qualityStep = step;
            } else {
                error = "--quality takes high, medium, low, lowest or auto, not \"" + Escaped(v) + "\"";
                return false;
            }
        } else if (a == "--audio-out") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--audio-out needs a file name";
                return false;
            }
            o.audioOut = v;
        } else if (a == "--input") {
            if (!value(v)) return false;
            o.inputScript = v;
        } else if (a == "--levels") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--levels needs a folder of level files";
                return false;
            }
            o.levelsDir = v;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--record" || a == "--replay") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = a + " needs a file name";
                return false;
            }
            (a == "--record" ? o.recordFile : o.replayFile) = v;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
            // The folder is optional: the next word, unless it is another flag.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkLevelsDir = args[++i];
        } else {
            error = "unknown flag \"" + Escaped(a) + "\"";
            return false;
        }
    }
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
        error =
            (o.recordFile.empty() ? std::string("--replay") : std::string("--record")) + " needs --headless";
        return false;
    }
    if (o.checkLevels && (o.autoplay || !o.recordFile.empty() || !o.replayFile.empty() ||
                          !o.inputScript.empty() || o.report || o.seconds || o.frames)) {
        error = "--check-levels runs on its own (with --levels, --seed or --verbose only)";
        return false;
    }
    // A window plays its sound live; only a headless run has a clock to write a file by.
    if (!o.audioOut.empty() && !o.headless) {
        error = "--audio-out needs --headless";
        return false;
    }
    if (o.seconds && o.frames) {
        error = "give either --seconds or --frames, not both";
        return false;
    }
    // Nothing would play back a longer recording.
    if (!o.recordFile.empty() && HeadlessFrames(o) > kMaxRecordFrames) {
        error = "--record takes runs of at most " + std::to_string(kMaxRecordFrames) +
                " frames (a day of play); ask for fewer with --frames or --seconds";
        return false;
    }
    return true;
}

}  // namespace pulpline
