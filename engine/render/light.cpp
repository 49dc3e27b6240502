/*
 * Lists a light in the current render registry while it is enabled; with no registry, enabling
 * does nothing and main() gives nullptr.
 */
#include "engine/render/light.h"

#include "engine/render/render_registry.h"

namespace pulpline {

Light* Light::main() {
    RenderRegistry* r = RenderRegistry::Current();
    return r && !r->lights.empty() ? r->lights.front() : nullptr;
}

void Light::OnEnable() {
    if (RenderRegistry* r = RenderRegistry::Current()) r->Add(this);
}

void Light::OnDisable() {
    if (RenderRegistry* r = RenderRegistry::Current()) r->Remove(this);
}

}  // namespace pulpline
