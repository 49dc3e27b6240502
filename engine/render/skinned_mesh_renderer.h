// SkinnedMeshRenderer: draws a Mesh deformed by its blend shapes. Weights are per renderer, 0..100 (100 =
// the full shape); blend shape 0 of a fruit mesh is its squeezed shape.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace pulpline {

class SkinnedMeshRenderer : public Cloneable<SkinnedMeshRenderer, Renderer> {
  public:
    std::shared_ptr<Mesh> mesh;  // the shared mesh; never modified by the weights

    // 0 for an index the mesh does not have.
    float GetBlendShapeWeight(int index) const;
    // Ignored for an index the mesh does not have.
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& blendShapeWeights() const { return weights_; }

    RendererKind kind() const override { return RendererKind::SkinnedMesh; }
    RenderBounds bounds() const override;

  private:
    std::vector<float> weights_;
};

}  // namespace pulpline
