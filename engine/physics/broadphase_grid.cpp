#include "engine/physics/broadphase_grid.h"

#include <algorithm>

namespace pulpline {

namespace {

// Resized to `size`, with twice that reserved whenever it has to grow.
void GrowWithRoom(std::vector<int>& v, size_t size) {
    if (v.capacity() < size) v.reserve(size * 2);
    v.resize(size);
}

}  // namespace

void BroadphaseGrid::Clear() {
    ids_.clear();
    nx_ = ny_ = nz_ = 0;
}

void BroadphaseGrid::Add(int id, const Bounds& bounds) {
    const Vector3 span = bounds.max - bounds.min;
    if (id < 0 || !std::isfinite(span.x + span.y + span.z + bounds.min.x + bounds.min.y + bounds.min.z))
        return;
    if (id >= static_cast<int>(bounds_.size())) {
        bounds_.resize(id + 1);
        stamps_.resize(id + 1, 0);
    }
    bounds_[id] = bounds;
    ids_.push_back(id);
}

void BroadphaseGrid::Build(float cellSize) {
    if (ids_.empty()) {
        nx_ = ny_ = nz_ = 0;
        return;
    }
    Bounds all = bounds_[ids_[0]];
    for (int id : ids_) {
        // Plain comparisons: Add has already refused NaN, and fmin/fmax are library calls.
        const Bounds& b = bounds_[id];
        all.min = {std::min(all.min.x, b.min.x), std::min(all.min.y, b.min.y), std::min(all.min.z, b.min.z)};
        all.max = {std::max(all.max.x, b.max.x), std::max(all.max.y, b.max.y), std::max(all.max.z, b.max.z)};
    }
    float cell = std::max(cellSize, 1e-3f);
    const Vector3 extent = all.max - all.min;
    auto dims = [&](float c, int d[3]) {
        for (int i = 0; i < 3; ++i) d[i] = std::max(1, static_cast<int>(std::ceil(extent[i] / c)));
    };
    int d[3];
    dims(cell, d);
    while (static_cast<long long>(d[0]) * d[1] * d[2] > kMaxCells) {
        cell *= 2.0f;
        dims(cell, d);
    }
    nx_ = d[0], ny_ = d[1], nz_ = d[2];
    origin_ = all.min;
    invCell_ = 1.0f / cell;

    // Counting sort of items into the cells they overlap. The grid's size follows what moves (a body
    // flying off, debris): its cells are sized once for the most there can be, its items with room to
    // grow, so a running level does not resize them step after step.
    const int cells = cellCount();
    if (cellStart_.capacity() < static_cast<size_t>(kMaxCells) + 1) cellStart_.reserve(kMaxCells + 1);
    cellStart_.assign(cells + 1, 0);
    GrowWithRoom(ranges_, ids_.size() * 6);
    for (size_t k = 0; k < ids_.size(); ++k) {
        int* lo = &ranges_[k * 6];
        int* hi = lo + 3;
        if (!CellRange(bounds_[ids_[k]], lo, hi)) lo[0] = 1, hi[0] = 0;  // cannot happen: it sized the grid
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x) ++cellStart_[(z * ny_ + y) * nx_ + x + 1];
    }
    for (int c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    GrowWithRoom(cellItems_, static_cast<size_t>(cellStart_[cells]));
    // cellStart_[c] is the fill cursor of cell c; after the fill it holds the cell's end, so shift back.
    for (size_t k = 0; k < ids_.size(); ++k) {
        const int id = ids_[k];
        const int* lo = &ranges_[k * 6];
        const int* hi = lo + 3;
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x) cellItems_[cellStart_[(z * ny_ + y) * nx_ + x]++] = id;
    }
    for (int c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
}

namespace {

// Cells [lo, hi] covering [a, z] along one axis of n cells, in cell units from the grid's origin;
// false when the range misses the grid. Clamped first, truncation is the floor, with no libm call.
inline bool AxisRange(float a, float z, int n, int& lo, int& hi) {
    const float last = static_cast<float>(n - 1);
    if (!(z >= 0.0f) || !(a < last + 1.0f)) return false;  // NaN fails too
    lo = static_cast<int>(a > 0.0f ? (a < last ? a : last) : 0.0f);
    hi = static_cast<int>(z < last ? z : last);
    return true;
}

}  // namespace

bool BroadphaseGrid::CellRange(const Bounds& b, int lo[3], int hi[3]) const {
    if (nx_ == 0) return false;
    return AxisRange((b.min.x - origin_.x) * invCell_, (b.max.x - origin_.x) * invCell_, nx_, lo[0], hi[0]) &&
           AxisRange((b.min.y - origin_.y) * invCell_, (b.max.y - origin_.y) * invCell_, ny_, lo[1], hi[1]) &&
           AxisRange((b.min.z - origin_.z) * invCell_, (b.max.z - origin_.z) * invCell_, nz_, lo[2], hi[2]);
}

std::uint32_t BroadphaseGrid::NextStamp() const {
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    return stamp_;
}

}  // namespace pulpline
