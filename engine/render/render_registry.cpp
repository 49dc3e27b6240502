/*
 * Sorts renderers by kind into typed lists, and lights into their own, so a reader can walk each
 * list without casts. Add and Remove switch on the same kind(), so it must return the same value
 * for as long as an object is listed. The lists hold plain pointers and own nothing: an object has
 * to be removed before it is destroyed.
 */
#include "engine/render/render_registry.h"

#include <algorithm>

#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace pulpline {

namespace {
// Compares addresses only and never follows the pointer. The remaining entries keep their order,
// and an item that is not listed changes nothing.
template <class T>
void Erase(std::vector<T*>& list, const void* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
// A second Add of the same item keeps its first place, so one Remove is enough to take it out.
template <class T>
void Insert(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

void RenderRegistry::Add(Renderer* r) {
    // The casts below are unchecked: a class that returns one of these kinds must derive from the
    // type it is cast to.
    switch (r->kind()) {
        case RendererKind::Mesh:
            Insert(meshRenderers, static_cast<MeshRenderer*>(r));
            break;
        case RendererKind::SkinnedMesh:
            Insert(skinnedMeshRenderers, static_cast<SkinnedMeshRenderer*>(r));
            break;
        case RendererKind::Line:
            Insert(lineRenderers, static_cast<LineRenderer*>(r));
            break;
        case RendererKind::Decal:
            Insert(decals, static_cast<Decal*>(r));
            break;
        case RendererKind::Particles:
            Insert(particleRenderers, r);
            break;
    }
}

void RenderRegistry::Remove(Renderer* r) {
    switch (r->kind()) {
        case RendererKind::Mesh:
            Erase(meshRenderers, static_cast<MeshRenderer*>(r));
            break;
        case RendererKind::SkinnedMesh:
            Erase(skinnedMeshRenderers, static_cast<SkinnedMeshRenderer*>(r));
            break;
        case RendererKind::Line:
            Erase(lineRenderers, static_cast<LineRenderer*>(r));
            break;
        case RendererKind::Decal:
            Erase(decals, static_cast<Decal*>(r));
            break;
        case RendererKind::Particles:
            Erase(particleRenderers, r);
            break;
    }
}

void RenderRegistry::Add(Light* l) { Insert(lights, l); }
void RenderRegistry::Remove(Light* l) { Erase(lights, l); }

RenderRegistry* RenderRegistry::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->Service<RenderRegistry>() : nullptr;
}

RenderSettings* RenderSettings::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->Service<RenderSettings>() : nullptr;
}

}  // namespace pulpline
