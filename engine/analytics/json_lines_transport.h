// JsonLinesTransport: appends each analytics event as one JSON object per line to a file (usually
// <data dir>/analytics.jsonl). The file is opened on the first event, so a run without events leaves
// no file; each line is flushed as it is written. A file that cannot be written is reported once and
// the events are dropped; the game goes on.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/analytics/analytics_transport.h"

namespace pulpline {

class JsonLinesTransport : public AnalyticsTransport {
  public:
    explicit JsonLinesTransport(std::filesystem::path file);

    void Send(const AnalyticsEvent& event) override;

    // The line written for `event` (without the newline): "event", "level", "score", "money", "value",
    // "values" (an object, or null), "time" and "timestamp".
    static std::string ToJsonLine(const AnalyticsEvent& event);

    const std::filesystem::path& file() const { return file_; }
    // Lines written so far by this transport.
    int linesWritten() const { return linesWritten_; }

  private:
    std::filesystem::path file_;
    std::ofstream out_;
    bool failed_ = false;
    int linesWritten_ = 0;
};

}  // namespace pulpline
