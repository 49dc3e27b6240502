/*
 * Writes the progress lines of an autoplayed run from the level history it is handed. Update keeps
 * a cursor into the records, so repeated calls print a finished level once, while Summary recounts
 * the whole history.
 */
#include "app/level_log.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "engine/log/escaped.h"

namespace pulpline {

namespace {

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

}  // namespace

void LevelLog::Update(const LevelHistory& history) {
    const auto& records = history.records();
    // won is an optional: the loop stops at the first record without an outcome and takes it up
    // again in a later call.
    while (printed_ < records.size() && records[printed_].won) {
        const LevelRecord& r = records[printed_++];
        std::string name;
        for (const LevelData& l : levels_)
            if (l.id == r.id) name = Escaped(l.name);
        // Past the set: a generated level.
        if (r.id >= static_cast<int>(levels_.size()))
            name = "Endless " + std::to_string(r.id - static_cast<int>(levels_.size()) + 1);
        out_ << "level " << r.number << " (id " << r.id << ", \"" << name
             << "\"): " << (*r.won ? "won in " : "lost after ") << Seconds(r.seconds) << " s, " << r.squeezed
             << "/" << r.fruits << " fruits burst" << std::endl;
    }
}

void LevelLog::Summary(const LevelHistory& history, double seconds) {
    int ended = 0, won = 0, lost = 0, firstTry = 0;
    std::map<int, bool> seen;  // level id -> its first try was a win
    for (const LevelRecord& r : history.records()) {
        if (!r.won) continue;
        ++ended;
        *r.won ? ++won : ++lost;
        // emplace leaves an id that is already there alone, so a level lost and then won is not a
        // first-try win.
        if (seen.emplace(r.id, *r.won).second && *r.won) ++firstTry;
    }
    out_ << ended << (ended == 1 ? " level" : " levels") << " played: " << won << " won (" << firstTry
         << " on the first try), " << lost << " lost, " << Seconds(seconds) << " s of play" << std::endl;
}

}  // namespace pulpline
