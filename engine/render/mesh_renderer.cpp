/*
 * Computes world boxes for mesh renderers and decals by moving the mesh's local box with the
 * transform; without a transform the local box is returned as it is.
 */
#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/object/transform.h"
#include "engine/render/decal.h"

namespace pulpline {

// World box around a local box moved by `m` (the usual absolute-matrix trick).
RenderBounds TransformBounds(const RenderBounds& local, const Matrix4x4& m) {
    RenderBounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    for (int row = 0; row < 3; ++row) {
        float e = 0.0f;
        // Absolute values let the half sizes add up whatever the rotation: a quarter turn about z
        // makes extents (2, 1, 0) into (1, 2, 0).
        for (int col = 0; col < 3; ++col) e += std::fabs(m.at(row, col)) * local.extents[col];
        out.extents[row] = e;
    }
    return out;
}

RenderBounds MeshRenderer::bounds() const {
    const Transform* t = transform();
    const RenderBounds local = mesh ? mesh->bounds() : RenderBounds{};
    return t ? TransformBounds(local, t->localToWorldMatrix()) : local;
}

RenderBounds Decal::bounds() const {
    const Transform* t = transform();
    // Without a mesh, a decal counts as a flat unit square in xz.
    const RenderBounds local = mesh ? mesh->bounds() : RenderBounds{{0, 0, 0}, {0.5f, 0.0f, 0.5f}};
    return t ? TransformBounds(local, t->localToWorldMatrix()) : local;
}

}  // namespace pulpline
