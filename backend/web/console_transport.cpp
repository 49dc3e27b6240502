/*
 * Serializes each event with the desktop transport's own formatter, then prints and flushes it, so
 * none waits in stdio's buffer.
 */
#include "backend/web/console_transport.h"

#include <cstdio>

#include "engine/analytics/json_lines_transport.h"

namespace pulpline::web {

void ConsoleTransport::Send(const AnalyticsEvent& event) {
    const std::string line = JsonLinesTransport::ToJsonLine(event);
    std::printf("analytics %s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace pulpline::web
