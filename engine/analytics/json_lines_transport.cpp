/*
 * Turns events into compact JSON text and appends it to a file. Send opens the stream when needed,
 * gets the text from ToJsonLine and counts the line once it is out. The first open or write
 * failure sets failed_, which nothing here clears, so later calls return at once.
 */
#include "engine/analytics/json_lines_transport.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/log/escaped.h"
#include "engine/log/log.h"

namespace pulpline {

JsonLinesTransport::JsonLinesTransport(std::filesystem::path file) : file_(std::move(file)) {}

std::string JsonLinesTransport::ToJsonLine(const AnalyticsEvent& e) {
    nlohmann::json line;
    line["event"] = ToString(e.kind);
    line["level"] = e.level;
    line["score"] = e.score;
    line["money"] = e.money;
    line["value"] = e.value;
    if (e.values) {
        // Made an object explicitly, since a default json value is null: an empty set is written
        // as {} and stays distinct from an absent one.
        nlohmann::json values = nlohmann::json::object();
        for (const auto& [key, v] : e.values->values()) {
            if (const double* d = std::get_if<double>(&v))
                values[key] = *d;
            else
                values[key] = std::get<std::string>(v);
        }
        line["values"] = std::move(values);
    } else {
        line["values"] = nullptr;
    }
    line["time"] = e.time;
    line["timestamp"] = e.timestamp;
    // Invalid UTF-8 in a value text is replaced rather than aborting the dump.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesTransport::Send(const AnalyticsEvent& event) {
    if (failed_) return;
    if (!out_.is_open()) {
        std::error_code ec;
        // With an error code this does not throw on a filesystem error; a folder that could not be
        // made shows up as a failed open.
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
        out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    }
    if (out_.is_open()) {
        out_ << ToJsonLine(event) << '\n';
        // Flushing before the check lets a write error count against this line.
        out_.flush();
    }
    if (!out_.is_open() || !out_.good()) {
        failed_ = true;
        Log::Warning("Analytics file " + Escaped(file_.string()) +
                     " cannot be written; analytics events are dropped.");
        return;
    }
    ++linesWritten_;
}

}  // namespace pulpline
