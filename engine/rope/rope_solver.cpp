#include "engine/rope/rope_solver.h"

#include <algorithm>
#include <cmath>

#include "engine/log/assert.h"
#include "engine/log/log.h"

namespace pulpline {

RopeSolver::RopeSolver() : RopeSolver(Runtime::Current()->Service<ColliderRegistry>()) {}

RopeSolver::RopeSolver(ColliderRegistry& registry) : registry_(registry) {}

RopeSolver& RopeSolver::instance() { return Runtime::Current()->Service<RopeSolver>(); }

void RopeSolver::Add(RopeSimulation& rope, RopePinDriver* driver) {
    PULPLINE_ASSERT(!stepping_, "RopeSolver::Add while the solver steps its ropes");
    for (Entry& e : ropes_)
        if (e.rope == &rope) {
            e.driver = driver;
            return;
        }
    ropes_.push_back({&rope, driver});
}

void RopeSolver::Remove(RopeSimulation& rope) {
    PULPLINE_ASSERT(!stepping_, "RopeSolver::Remove while the solver steps its ropes");
    std::erase_if(ropes_, [&](const Entry& e) { return e.rope == &rope; });
}

int RopeSolver::IndexOf(const RopeSimulation& rope) const {
    for (size_t i = 0; i < ropes_.size(); ++i)
        if (ropes_[i].rope == &rope) return static_cast<int>(i);
    return -1;
}

int RopeSolver::Subscribe(ContactHandler handler) {
    const int id = nextId_++;
    (raising_ ? pending_ : subscribers_).push_back({id, std::move(handler), Ref<Object>(), false, false});
    return id;
}

int RopeSolver::Subscribe(const Object& owner, ContactHandler handler) {
    const int id = nextId_++;
    Ref<Object> ref(const_cast<Object*>(&owner));
    (raising_ ? pending_ : subscribers_).push_back({id, std::move(handler), std::move(ref), true, false});
    return id;
}

void RopeSolver::Unsubscribe(int id) {
    // While raising, the entry is only marked: the vector being walked must not shift, and a handler
    // may be the one unsubscribing itself.
    for (Subscriber& s : subscribers_)
        if (s.id == id) s.removed = true;
    std::erase_if(pending_, [id](const Subscriber& s) { return s.id == id; });
    if (!raising_) std::erase_if(subscribers_, [](const Subscriber& s) { return s.removed; });
}

void RopeSolver::FixedStep(float dt) {
    registry_.Sync();
    Step(dt);
}

void RopeSolver::Step(float dt) {
    // A bad step changes nothing and raises no event: an empty contact list would tell the game that
    // every fruit was let go.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        if (dt != 0.0f && !warnedStep_) {
            warnedStep_ = true;
            Log::Warning("Rope: a step that is negative or not finite was ignored.");
        }
        return;
    }
    if (registry_.boundsVersion() != gridVersion_ || gridCellSize != gridBuiltCellSize_) {
        grid_.Clear();
        // In fill order: within a cell the rope meets shapes in the order they are added here.
        for (int i : registry_.fillOrder()) {
            const ColliderHandle& h = *registry_.handle(i);
            if (h.alive) grid_.Add(i, h.bounds);
        }
        grid_.Build(gridCellSize);
        gridVersion_ = registry_.boundsVersion();
        gridBuiltCellSize_ = gridCellSize;
    }

    contacts_.clear();
    // Room for every contact the ropes can report once their reserves are in place, so a rope that
    // grows round more fruits never grows this list in a step; it changes only when a reserve does.
    size_t room = 0;
    for (const Entry& e : ropes_) room += static_cast<size_t>(e.rope->contactCapacity());
    if (room > contacts_.capacity()) contacts_.reserve(room);
    stepping_ = true;
    for (size_t r = 0; r < ropes_.size(); ++r) {
        Entry e = ropes_[r];
        if (e.driver) e.driver->BeforeRopeStep(*e.rope, dt);
        e.rope->Step(dt, registry_, grid_, static_cast<int>(r), contacts_);
    }
    stepping_ = false;
    RaiseContactEvent();
    registry_.EndStep();
}

void RopeSolver::RaiseContactEvent() {
    raising_ = true;
    const std::span<const RopeContact> all(contacts_);
    for (size_t i = 0; i < subscribers_.size(); ++i) {
        Subscriber& s = subscribers_[i];
        if (s.owned && !s.owner) s.removed = true;
        if (s.removed || !s.handler) continue;
        s.handler(*this, all);
    }
    raising_ = false;
    std::erase_if(subscribers_, [](const Subscriber& s) { return s.removed; });
    if (!pending_.empty()) {
        for (Subscriber& s : pending_) subscribers_.push_back(std::move(s));
        pending_.clear();
    }
}

}  // namespace pulpline
