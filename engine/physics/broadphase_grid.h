// A uniform grid over a set of bounds, rebuilt whenever its items move (the rigid-body step and the
// rope build one per fixed step). A query reports every item whose bounds overlap a box, once each,
// so neither step tests every pair. Buffers are kept between builds: nothing is allocated once the
// item count has been seen.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/world_shape.h"

namespace pulpline {

class BroadphaseGrid {
  public:
    // Builds start empty; ids are small non-negative integers (an index into the caller's list).
    void Clear();
    void Add(int id, const Bounds& bounds);
    // Bins the added items into cells about cellSize wide (world units, usually 0.5); the grid
    // coarsens itself rather than exceed a fixed cell count.
    void Build(float cellSize);

    // Calls visit(id) for each item whose bounds overlap box, in a fixed order.
    template <class Visit>
    void Query(const Bounds& box, Visit&& visit) const;

    int itemCount() const { return static_cast<int>(ids_.size()); }
    int cellCount() const { return nx_ * ny_ * nz_; }

  private:
    static constexpr int kMaxCells = 1 << 15;

    bool CellRange(const Bounds& b, int lo[3], int hi[3]) const;
    std::uint32_t NextStamp() const;

    std::vector<int> ids_;
    std::vector<Bounds> bounds_;  // by id
    std::vector<int> cellStart_;  // cellCount + 1 offsets into cellItems_
    std::vector<int> cellItems_;  // ids
    std::vector<int> ranges_;     // per added item during Build: its cell range, lo xyz then hi xyz
    Vector3 origin_;
    float invCell_ = 1.0f;
    int nx_ = 0, ny_ = 0, nz_ = 0;
    // Marks items already visited by the current query.
    mutable std::vector<std::uint32_t> stamps_;
    mutable std::uint32_t stamp_ = 0;
};

template <class Visit>
void BroadphaseGrid::Query(const Bounds& box, Visit&& visit) const {
    int lo[3], hi[3];
    if (!CellRange(box, lo, hi)) return;
    const std::uint32_t stamp = NextStamp();
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x) {
                const int cell = (z * ny_ + y) * nx_ + x;
                for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    const int id = cellItems_[k];
                    if (stamps_[id] == stamp) continue;
                    stamps_[id] = stamp;
                    if (bounds_[id].Overlaps(box)) visit(id);
                }
            }
}

}  // namespace pulpline
