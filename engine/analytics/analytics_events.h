// Analytics records: the level handle, the event-values record, the progression start and end events
// the game builds, and the flat record every transport receives.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace pulpline {

// A level as the analytics SDK knows it, by level number.
struct AnalyticsLevel {
    int number = 0;
    bool operator==(const AnalyticsLevel&) const = default;
};

// Named extra values sent with an event (numbers or texts).
class EventValues {
  public:
    using Value = std::variant<double, std::string>;
    void Set(const std::string& key, double value) { values_[key] = value; }
    void Set(const std::string& key, std::string value) { values_[key] = std::move(value); }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, Value>& values() const { return values_; }
    bool operator==(const EventValues&) const = default;

  private:
    std::map<std::string, Value> values_;
};

struct ProgressionStartEvent {
    EventValues values;
};

struct ProgressionEndEvent {
    float score = 0.0f;
    float money = 0.0f;
    float progressionValue = 0.0f;  // 1 for a win, 0 for a loss, as the game sends it
    std::optional<EventValues> values;
};

enum class AnalyticsEventKind { Start, Complete, Fail };

// "start", "complete" or "fail".
const char* ToString(AnalyticsEventKind kind);

// What a transport receives: one progression event, flattened.
struct AnalyticsEvent {
    AnalyticsEventKind kind = AnalyticsEventKind::Start;
    int level = 0;
    float score = 0.0f;
    float money = 0.0f;
    float value = 0.0f;
    std::optional<EventValues> values;  // the start always carries one (maybe empty)
    float time = 0.0f;                  // game time of the runtime, seconds
    int64_t timestamp = 0;              // wall clock, milliseconds since the Unix epoch
};

}  // namespace pulpline
