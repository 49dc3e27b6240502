/*
 * Controls when a renderer gets a material of its own and when it is listed for drawing.
 * ownInstance_ is compared by address only, so material() copies just when sharedMaterial is not
 * already this renderer's own.
 */
#include "engine/render/renderer.h"

#include "engine/render/render_registry.h"

namespace pulpline {

Renderer::Renderer(const Renderer& o)
    : Component(o),
      sharedMaterial(o.sharedMaterial),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows) {}

Material* Renderer::material() {
    // Someone may have assigned a different shared material since our copy was made: copy that one.
    if (!sharedMaterial || sharedMaterial.get() != ownInstance_) {
        sharedMaterial =
            sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        ownInstance_ = sharedMaterial.get();
    }
    return sharedMaterial.get();
}

void Renderer::set_material(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    // Marking m as own makes material() return it uncopied; after a null m, material() creates a
    // default one.
    ownInstance_ = sharedMaterial.get();
}

void Renderer::OnEnable() {
    if (RenderRegistry* r = RenderRegistry::Current()) r->Add(this);
}

void Renderer::OnDisable() {
    if (RenderRegistry* r = RenderRegistry::Current()) r->Remove(this);
}

}  // namespace pulpline
