// MemoryTransport: keeps every analytics event in memory, for tests and for the runner's report.
#pragma once

#include <vector>

#include "engine/analytics/analytics_transport.h"

namespace pulpline {

class MemoryTransport : public AnalyticsTransport {
  public:
    void Send(const AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<AnalyticsEvent> events;
};

}  // namespace pulpline
