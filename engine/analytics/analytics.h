// Analytics: the analytics SDK layer, one per runtime (Runtime::Service<Analytics>()). The game asks
// for a level handle by level number and reports progression start, complete and fail on it; each
// report becomes one AnalyticsEvent, stamped with the game time and the wall clock, and is handed to
// every transport (the app adds a JsonLinesTransport on <data dir>/analytics.jsonl; tests add a
// MemoryTransport). With no transport the events go nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/analytics/analytics_events.h"
#include "engine/analytics/analytics_transport.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class Analytics : public Service {
  public:
    Analytics();

    // The handle of level number `number`.
    AnalyticsLevel Level(int number) const { return AnalyticsLevel{number}; }

    void ProgressionStart(const AnalyticsLevel& level, const ProgressionStartEvent& event);
    // An end on a level whose start was never reported is refused with a warning and sends nothing.
    void ProgressionComplete(const AnalyticsLevel& level, const ProgressionEndEvent& event);
    void ProgressionFail(const AnalyticsLevel& level, const ProgressionEndEvent& event);

    // Adds a sink; returns it for the caller to inspect (it stays owned here).
    template <class T>
    T& AddTransport(std::unique_ptr<T> transport) {
        T& ref = *transport;
        transports_.push_back(std::move(transport));
        return ref;
    }
    void ClearTransports() { transports_.clear(); }
    size_t transportCount() const { return transports_.size(); }

    // Milliseconds since the Unix epoch; the system clock unless replaced (tests).
    void SetClock(std::function<int64_t()> clock);
    // Events reported since the runtime started, whatever the transports did with them.
    int sentCount() const { return sent_; }

  private:
    void DispatchEnd(AnalyticsEventKind kind, const AnalyticsLevel& level, const ProgressionEndEvent& event);
    void Dispatch(AnalyticsEvent event);

    std::vector<std::unique_ptr<AnalyticsTransport>> transports_;
    std::function<int64_t()> clock_;
    std::vector<int> startedLevels_;  // a handful at most: the levels played this run
    int sent_ = 0;
};

}  // namespace pulpline
