/*
 * Appends a record for each level begun, with a flag marking the last one as current, and counts
 * attempts by scanning the ids.
 */
#include "game/core/level_history.h"

namespace pulpline {

LevelRecord& LevelHistory::Begin(int id, int number, int fruits) {
    LevelRecord r;
    r.id = id;
    r.number = number;
    r.fruits = fruits;
    records_.push_back(r);
    open_ = true;
    // Refers into the vector, so the next Begin may invalidate it.
    return records_.back();
}

void LevelHistory::End(bool won) {
    LevelRecord* r = current();
    // Tests whether a result is set, not its value: after End(false), End(true) changes nothing.
    if (!r || r->won) return;
    r->won = won;
}

int LevelHistory::Begun(int id) const {
    int seen = 0;
    for (const LevelRecord& r : records_)
        if (r.id == id) ++seen;
    return seen;
}

int LevelHistory::Attempt(int id) const {
    const int seen = Begun(id);
    return seen > 0 ? seen - 1 : 0;
}

uint64_t LevelHistory::LevelSeed(uint64_t runSeed, int id, int attempt) {
    // splitmix64 over the three, so that neighbouring ids and attempts give unrelated streams.
    uint64_t x = runSeed;
    // The inner cast keeps a negative id from sign-extending to 64 bits.
    for (const uint64_t v : {static_cast<uint64_t>(static_cast<uint32_t>(id)),
                             static_cast<uint64_t>(static_cast<uint32_t>(attempt))}) {
        x += 0x9e3779b97f4a7c15ULL + v;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        x ^= x >> 31;
    }
    return x;
}

}  // namespace pulpline
