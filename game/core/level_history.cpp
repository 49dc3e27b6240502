#include "game/core/level_history.h"

namespace pulpline {

LevelRecord& LevelHistory::Begin(int id, int number, int fruits) {
    LevelRecord r;
    r.id = id;
    r.number = number;
    r.fruits = fruits;
    records_.push_back(r);
    open_ = true;
    return records_.back();
}

void LevelHistory::End(bool won) {
    LevelRecord* r = current();
    if (!r || r->won) return;
    r->won = won;
}

int LevelHistory::Attempt(int id) const {
    int seen = 0;
    for (const LevelRecord& r : records_)
        if (r.id == id) ++seen;
    return seen > 0 ? seen - 1 : 0;
}

}  // namespace pulpline
