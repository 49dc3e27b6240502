// Renderer: the base of everything drawn in the 3D scene (mesh, skinned mesh and line renderers, decals).
// Its Component::enabled flag is the "renderer enabled" switch; enabled renderers on active objects are
// listed in the runtime's RenderRegistry, which is all the backend reads.
//
// Materials: `sharedMaterial` may be shared with other renderers (recolouring it recolours them all);
// material() makes this renderer's own copy on first access and returns it from then on. A clone made by
// Instantiate starts sharing its original's material and makes its own copy on its first material() call.
#pragma once

#include <memory>

#include "engine/math/matrix4x4.h"
#include "engine/object/component.h"
#include "engine/render/material.h"
#include "engine/render/render_bounds.h"

namespace pulpline {

enum class RendererKind { Mesh, SkinnedMesh, Line, Decal, Particles };

class Renderer : public Component {
  public:
    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;

    // This renderer's own instance of its material (a copy of sharedMaterial, or of a default white one).
    Material* material();
    // Uses `m` as this renderer's material (no copy is made; later material() calls return it).
    void set_material(std::shared_ptr<Material> m);

    virtual RendererKind kind() const = 0;
    // World-space bounds of what this renderer draws.
    virtual RenderBounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Renderer() = default;
    // A copy shares the original's material but owns no instance yet.
    Renderer(const Renderer& o);

  private:
    const Material* ownInstance_ = nullptr;  // identity only: which sharedMaterial this renderer made
};

// World-space box around a local box moved by `m`.
RenderBounds TransformBounds(const RenderBounds& local, const Matrix4x4& m);

}  // namespace pulpline
