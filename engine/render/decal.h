// Decal: a flat mark lying on the floor (a juice splash, a footprint), drawn just above the floor after
// opaque surfaces, never fighting with it for depth. It is a MeshRenderer, so code that looks for mesh
// renderers finds it; with no mesh it draws a unit square in the xz plane of its transform (scaled by the
// transform). A material with TextureKind::Splat gives a splash blob shape.
#pragma once

#include "engine/render/mesh_renderer.h"

namespace pulpline {

class Decal : public Cloneable<Decal, MeshRenderer> {
  public:
    int sortingOrder = 0;  // higher draws on top of lower; equal ones in the order they were enabled
    Decal() { castShadows = false; }

    RendererKind kind() const override { return RendererKind::Decal; }
    RenderBounds bounds() const override;
};

}  // namespace pulpline
