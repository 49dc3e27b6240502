// ConsoleTransport: the browser's analytics sink. Each event becomes one line on standard output, which
// the page shows in its console: "analytics " and the same JSON object the desktop writes to
// analytics.jsonl.
#pragma once

#include "engine/analytics/analytics_transport.h"

namespace pulpline::web {

class ConsoleTransport : public AnalyticsTransport {
  public:
    void Send(const AnalyticsEvent& event) override;
};

}  // namespace pulpline::web
