#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/object/transform.h"
#include "engine/render/decal.h"

namespace pulpline {

// World box around a local box moved by `m` (the usual absolute-matrix trick).
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    Bounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    for (int row = 0; row < 3; ++row) {
        float e = 0.0f;
        for (int col = 0; col < 3; ++col) e += std::fabs(m.at(row, col)) * local.extents[col];
        out.extents[row] = e;
    }
    return out;
}

Bounds MeshRenderer::bounds() const {
    const Transform* t = transform();
    const Bounds local = mesh ? mesh->bounds() : Bounds{};
    return t ? TransformBounds(local, t->localToWorldMatrix()) : local;
}

Bounds Decal::bounds() const {
    const Transform* t = transform();
    const Bounds local = mesh ? mesh->bounds() : Bounds{{0, 0, 0}, {0.5f, 0.0f, 0.5f}};
    return t ? TransformBounds(local, t->localToWorldMatrix()) : local;
}

}  // namespace pulpline
