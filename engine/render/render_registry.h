// RenderRegistry: one per runtime (a Service): the renderers and lights that are enabled on active
// objects, kept up to date by their OnEnable/OnDisable, so the backend never walks the scene. Lists are in
// the order the renderers were enabled.
#pragma once

#include <vector>

#include "engine/scene/runtime.h"

namespace pulpline {

class Renderer;
class MeshRenderer;
class SkinnedMeshRenderer;
class LineRenderer;
class Decal;
class Light;

class RenderRegistry : public Service {
  public:
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<SkinnedMeshRenderer*> skinnedMeshRenderers;
    std::vector<LineRenderer*> lineRenderers;
    std::vector<Decal*> decals;
    std::vector<Renderer*> particleRenderers;  // ParticleSystem renderers, when they register
    std::vector<Light*> lights;

    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Light* l);
    void Remove(Light* l);
    // Registry of the live runtime; nullptr when none.
    static RenderRegistry* Current();
};

}  // namespace pulpline
