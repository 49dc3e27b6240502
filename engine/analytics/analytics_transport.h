// AnalyticsTransport: where analytics events go. The SDK hands every event to each of its transports in
// the order they were added; a transport must not throw and reports its own write problems.
#pragma once

#include "engine/analytics/analytics_events.h"

namespace pulpline {

class AnalyticsTransport {
  public:
    virtual ~AnalyticsTransport() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

}  // namespace pulpline
