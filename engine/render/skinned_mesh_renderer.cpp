/*
 * Keeps one renderer's blend shape weights beside a shared mesh and widens its bounds to fit them.
 * The weight list grows only when a weight is set, so its length can differ from the mesh's shape
 * count and both are checked.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <cmath>

#include "engine/object/transform.h"

namespace pulpline {

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (!mesh || index < 0 || index >= mesh->blendShapeCount()) return 0.0f;
    return index < static_cast<int>(weights_.size()) ? weights_[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!mesh || index < 0 || index >= mesh->blendShapeCount()) return;
    if (index >= static_cast<int>(weights_.size())) weights_.resize(mesh->blendShapeCount(), 0.0f);
    weights_[index] = weight;
}

RenderBounds SkinnedMeshRenderer::bounds() const {
    const Transform* t = transform();
    RenderBounds local = mesh ? mesh->bounds() : RenderBounds{};
    // Blend shapes can push vertices out; grow by the largest delta in use.
    if (mesh) {
        float grow = 0.0f;
        for (int i = 0; i < static_cast<int>(weights_.size()) && i < mesh->blendShapeCount(); ++i) {
            if (weights_[i] == 0.0f) continue;
            float largest = 0.0f;
            for (const Vector3& d : mesh->blendShapes[i].deltaVertices)
                largest = std::fmax(largest, d.sqrMagnitude());
            // Summing covers the worst case, where all shapes push a vertex the same way. A
            // largest delta of 0.2 at weight 50 adds 0.2 x 50 x 0.01 = 0.1 to each half-extent.
            grow += std::sqrt(largest) * std::fabs(weights_[i]) * 0.01f;
        }
        local.extents += Vector3{grow, grow, grow};
    }
    return t ? TransformBounds(local, t->localToWorldMatrix()) : local;
}

}  // namespace pulpline
