/*
 * Turns progression reports into flat AnalyticsEvent records and passes each one to the transports
 * in turn. A start goes straight to Dispatch and leaves its level number in startedLevels_;
 * completes and fails share DispatchEnd, which looks the number up there first, so a level's start
 * has to be reported before its end. Dispatch stamps both times and counts the event for all
 * three.
 */
#include "engine/analytics/analytics.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/log/log.h"

namespace pulpline {

namespace {
int64_t SystemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

const char* ToString(AnalyticsEventKind kind) {
    switch (kind) {
        case AnalyticsEventKind::Start:
            return "start";
        case AnalyticsEventKind::Complete:
            return "complete";
        case AnalyticsEventKind::Fail:
            return "fail";
    }
    return "?";
}

Analytics::Analytics() : clock_(SystemMillis) {}

// An empty function brings the system clock back, so clock_ stays callable for Dispatch.
void Analytics::SetClock(std::function<int64_t()> clock) {
    if (clock)
        clock_ = std::move(clock);
    else
        clock_ = SystemMillis;
}

void Analytics::ProgressionStart(const AnalyticsLevel& level, const ProgressionStartEvent& event) {
    // A replayed level is listed once, yet each start still sends its own event.
    if (std::find(startedLevels_.begin(), startedLevels_.end(), level.number) == startedLevels_.end())
        startedLevels_.push_back(level.number);
    AnalyticsEvent e;
    e.kind = AnalyticsEventKind::Start;
    e.level = level.number;
    e.values = event.values;
    Dispatch(std::move(e));
}

void Analytics::ProgressionComplete(const AnalyticsLevel& level, const ProgressionEndEvent& event) {
    DispatchEnd(AnalyticsEventKind::Complete, level, event);
}

void Analytics::ProgressionFail(const AnalyticsLevel& level, const ProgressionEndEvent& event) {
    DispatchEnd(AnalyticsEventKind::Fail, level, event);
}

void Analytics::DispatchEnd(AnalyticsEventKind kind, const AnalyticsLevel& level,
                            const ProgressionEndEvent& event) {
    // An end leaves the number in the list, so one start admits later ends of that level too.
    if (std::find(startedLevels_.begin(), startedLevels_.end(), level.number) == startedLevels_.end()) {
        Log::Warning("Analytics: a progression end for level " + std::to_string(level.number) +
                     " was reported before its start; nothing is sent.");
        return;
    }
    AnalyticsEvent e;
    e.kind = kind;
    e.level = level.number;
    e.score = event.score;
    e.money = event.money;
    e.value = event.progressionValue;
    e.values = event.values;
    Dispatch(std::move(e));
}

void Analytics::Dispatch(AnalyticsEvent event) {
    // With no current runtime the game time keeps its default of 0.
    if (Runtime* rt = Runtime::Current()) event.time = rt->time().time;
    event.timestamp = clock_();
    // Counted before the transports run, so events count even when there is no transport.
    ++sent_;
    for (auto& t : transports_) t->Send(event);
}

}  // namespace pulpline
