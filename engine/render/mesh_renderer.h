// MeshRenderer: draws a Mesh with its material at its transform (the "mesh filter" is the `mesh` field).
#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace pulpline {

class MeshRenderer : public Cloneable<MeshRenderer, Renderer> {
  public:
    std::shared_ptr<Mesh> mesh;

    RendererKind kind() const override { return RendererKind::Mesh; }
    RenderBounds bounds() const override;
};

}  // namespace pulpline
