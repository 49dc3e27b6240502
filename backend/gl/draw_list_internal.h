// Pieces the draw-list builder's source files share: constants, instance filling, the item record and
// the merging records.
#pragma once

#include <cmath>
#include <cstring>

#include "backend/gl/draw_list.h"
#include "engine/math/matrix4x4.h"
#include "engine/object/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace pulpline::gl {

namespace draw_detail {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDecalLift = 0.004f;       // world units above the surface a decal lies on
inline constexpr float kMaxShadowRadius = 40.0f;  // world units the shadow map covers at most
inline constexpr int kShadowMapSize = 2048;
// The smallest shadow map the renderer draws (quality steps): the light's box snaps to its texels, which
// are whole texels of the larger map too, so shadows never crawl at either size.
inline constexpr int kSmallestShadowMapSize = 1024;
inline constexpr int kCapRings = 3;  // rings of a tube's rounded end

inline void Put4(float* dst, float a, float b, float c, float d) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

inline void FillInstance(Instance& in, const Matrix4x4& model, const Material* m, bool receiveShadows,
                         float blendWeight) {
    static const Material kDefault;
    if (!m) m = &kDefault;
    std::memcpy(in.model, model.m, sizeof(in.model));
    const Color c = m->baseColor();
    Put4(in.color, c.r, c.g, c.b, c.a);
    const Color e = m->emissionEnabled() ? m->emissionColor() : Color::black();
    Put4(in.emission, e.r, e.g, e.b, m->smoothness());
    const Color p = m->patternColor();
    Put4(in.pattern, p.r, p.g, p.b, m->metallic());
    const Vector2 o = m->baseMapOffset(), s = m->baseMapScale();
    Put4(in.uv, o.x, o.y, s.x * m->patternScale(), s.y * m->patternScale());
    Put4(in.misc, m->fillAmount(), blendWeight, receiveShadows ? 1.0f : 0.0f, m->unlit ? 1.0f : 0.0f);
    Put4(in.surface, m->tubeShading(), 0.0f, 0.0f, 0.0f);
}

inline bool Drawable(const Component* c) { return c && c->isActiveAndEnabled(); }

inline Vector3 AnyPerpendicular(Vector3 t) {
    const Vector3 a = std::fabs(t.y) < 0.9f ? Vector3::up() : Vector3::right();
    return Vector3::Cross(t, a).normalized();
}

// The mesh's vertices in world space through the instance's model matrix, its colour in them.
void WriteWorldVertices(const Mesh& mesh, const Instance& in, DynVertex* dst);
// The mesh's triangles shifted to where its vertices start; those pointing past them are dropped, as
// for meshes on the GPU.
void AppendIndices(const Mesh& mesh, uint32_t shift, std::vector<uint32_t>& indices);

}  // namespace draw_detail

struct DrawListBuilder::Item {
    Instance instance;
    const Mesh* mesh = nullptr;
    int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    TextureKind texture = TextureKind::None;
    Pass pass = Pass::Opaque;
    bool doubleSided = false, castShadows = false, blendShape = false;
    int sortingOrder = 0;
    uint32_t sequence = 0;
    float depth = 0.0f;
    bool merged = false;      // drawn as part of a merged item
    bool fromMerged = false;  // a merged item: its range is in the merged buffers
};

// What must match for two small meshes to share a merged draw: the batch state and every per-instance
// value but the model matrix and the colour (which moves into the vertices).
struct DrawListBuilder::MergeKey {
    uint32_t item = 0;
    uint64_t mesh = 0;
    int state = 0;  // texture, double-sided, casts shadows
    float look[16] = {};

    void Fill(const Item& it, uint32_t index);

    bool SameLook(const MergeKey& o) const {
        return state == o.state && std::memcmp(look, o.look, sizeof(look)) == 0;
    }
    // Any strict order that keeps equal looks together will do: bytes, so that NaNs cannot upset it.
    bool LookBefore(const MergeKey& o) const {
        if (state != o.state) return state < o.state;
        if (const int c = std::memcmp(look, o.look, sizeof(look))) return c < 0;
        return item < o.item;
    }
};

// One renderer's mesh as written into the merged buffers, and what it was worked out from.
struct DrawListBuilder::MergedPiece {
    uint64_t mesh = 0, meshVersion = 0;
    float model[16] = {};
    float color[4] = {};
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;

    bool SamePose(const Instance& in) const {
        return std::memcmp(model, in.model, sizeof(model)) == 0 &&
               std::memcmp(color, in.color, sizeof(color)) == 0;
    }
};

}  // namespace pulpline::gl
