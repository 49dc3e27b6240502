// Log: info, warning and error lines, with the game's exact texts. Lines go to standard error unless a
// LogCapture is live (tests), which records them instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pulpline {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);
    // Info lines are dropped unless verbose (the headless runner's --verbose).
    static void SetVerbose(bool verbose);
};

// Records every line written while it lives (nested captures: the innermost records).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    int Count(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

  private:
    friend class Log;
    std::vector<LogLine> lines_;
    LogCapture* outer_;
};

}  // namespace pulpline
