/*
 * Sends each line either to the innermost live capture or to standard error. Captures form a stack
 * linked through outer_, with g_capture pointing at the top.
 */
#include "engine/log/log.h"

#include <cstdio>

namespace pulpline {

namespace {
LogCapture* g_capture = nullptr;
bool g_verbose = false;
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetVerbose(bool verbose) { g_verbose = verbose; }

void Log::Write(LogLevel level, std::string_view text) {
    // Comes before the verbose filter, so a capture records info lines even when they would not be
    // printed.
    if (g_capture) {
        g_capture->lines_.push_back({level, std::string(text)});
        return;
    }
    if (level == LogLevel::Info && !g_verbose) return;
    const char* tag = level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

LogCapture::LogCapture() : outer_(g_capture) { g_capture = this; }
// Captures must be destroyed in reverse order of construction, or g_capture would be left pointing
// at the wrong one.
LogCapture::~LogCapture() { g_capture = outer_; }

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (const LogLine& l : lines_)
        if (l.level == level && l.text == text) ++n;
    return n;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const LogLine& l : lines_)
        if (l.level == level) ++n;
    return n;
}

// Matches a substring at any level, whereas Count compares the whole text.
bool LogCapture::Contains(std::string_view fragment) const {
    for (const LogLine& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace pulpline
