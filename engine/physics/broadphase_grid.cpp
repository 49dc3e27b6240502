#include "engine/physics/broadphase_grid.h"

#include <algorithm>

namespace pulpline {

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
        all.min = Vector3::Min(all.min, bounds_[id].min);
        all.max = Vector3::Max(all.max, bounds_[id].max);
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

    // Counting sort of items into the cells they overlap.
    const int cells = cellCount();
    cellStart_.assign(cells + 1, 0);
    int lo[3], hi[3];
    for (int id : ids_) {
        CellRange(bounds_[id], lo, hi);
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x) ++cellStart_[(z * ny_ + y) * nx_ + x + 1];
    }
    for (int c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellItems_.resize(cellStart_[cells]);
    // cellStart_[c] is the fill cursor of cell c; after the fill it holds the cell's end, so shift back.
    for (int id : ids_) {
        CellRange(bounds_[id], lo, hi);
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x) cellItems_[cellStart_[(z * ny_ + y) * nx_ + x]++] = id;
    }
    for (int c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
}

bool BroadphaseGrid::CellRange(const Bounds& b, int lo[3], int hi[3]) const {
    if (nx_ == 0) return false;
    const int n[3] = {nx_, ny_, nz_};
    for (int i = 0; i < 3; ++i) {
        const float a = (b.min[i] - origin_[i]) * invCell_;
        const float z = (b.max[i] - origin_[i]) * invCell_;
        if (!(z >= 0.0f) || !(a < static_cast<float>(n[i]))) return false;  // NaN fails too
        lo[i] = std::clamp(static_cast<int>(std::floor(a)), 0, n[i] - 1);
        hi[i] = std::clamp(static_cast<int>(std::floor(z)), 0, n[i] - 1);
    }
    return true;
}

std::uint32_t BroadphaseGrid::NextStamp() const {
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    return stamp_;
}

}  // namespace pulpline
