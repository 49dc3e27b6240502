#include "backend/gl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/gl/draw_list_internal.h"
#include "backend/gl/font.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/ui/portrait_column.h"

namespace pulpline::gl {

using namespace draw_detail;

namespace {
constexpr float kBarDim = 0.6f;  // how far the bars beside the portrait column are darkened
}  // namespace

// What must match for two small meshes to share a merged draw: the batch state and every per-instance
// value but the model matrix and the colour (which moves into the vertices).
struct DrawListBuilder::MergeKey {
    uint32_t item = 0;
    uint64_t mesh = 0;
    int state = 0;  // texture, double-sided, casts shadows
    float look[16] = {};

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

void DrawList::Clear() {
    instances.clear();
    batches.clear();
    dynVertices.clear();
    dynIndices.clear();
    sprites.clear();
    ui.clear();
}

int DrawList::drawCallCount() const {
    int calls = static_cast<int>(batches.size());
    if (light.shadows)
        for (const MeshBatch& b : batches) calls += b.castShadows ? 1 : 0;
    if (!sprites.empty()) ++calls;
    if (!ui.empty()) ++calls;
    return calls;
}

DrawListBuilder::DrawListBuilder()
    : decalQuad_(Mesh::Plane(1.0f, 1.0f, 1)), particleQuad_(Mesh::Quad(1.0f, 1.0f)) {}
DrawListBuilder::~DrawListBuilder() = default;

void DrawListBuilder::BuildWindow(Runtime& rt, int frameWidth, int frameHeight, const Font* font,
                                  DrawList& out) {
    const ScreenColumn column = PortraitColumn(frameWidth, frameHeight);
    Build(rt, column.width, column.height, font, out);
    out.frameWidth = std::max(frameWidth, 1);
    out.frameHeight = std::max(frameHeight, 1);
    out.viewX = column.x;
    out.viewY = column.y;
    out.bars = Color::Lerp(out.camera.background, Color::black(), kBarDim);
}

void DrawListBuilder::Build(Runtime& rt, int width, int height, const Font* font, DrawList& out) {
    out.Clear();
    items_.clear();
    out.width = std::max(width, 1);
    out.height = std::max(height, 1);

    // Camera: the main camera, else any enabled one, else a default overview.
    const Camera* cam = Camera::main();
    if (!cam)
        for (const Camera* c : rt.Service<CameraList>().cameras)
            if (Drawable(c)) {
                cam = c;
                break;
            }
    FrameCamera& fc = out.camera;
    const float aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
    float nearClip = 0.3f, farClip = 500.0f;
    if (cam) {
        const Transform* t = cam->transform();
        fc.position = t->position();
        const Quaternion q = t->rotation();
        fc.forward = q * Vector3::forward();
        fc.right = q * Vector3::right();
        fc.up = q * Vector3::up();
        fc.view = cam->worldToCameraMatrix();
        fc.fieldOfView = cam->fieldOfView;
        fc.background = cam->backgroundColor;
        nearClip = cam->nearClipPlane;
        farClip = cam->farClipPlane;
    } else {
        fc.position = {0, 14, -9};
        const Quaternion q = Quaternion::LookRotation(Vector3{0, 0, 0} - fc.position);
        fc.forward = q * Vector3::forward();
        fc.right = q * Vector3::right();
        fc.up = q * Vector3::up();
        fc.view = Matrix4x4::TRS(fc.position, q, Vector3::one()).inverse();
        fc.fieldOfView = 60.0f;
        fc.background = Color::Rgb(200, 225, 245);
    }
    fc.projection = Matrix4x4::Perspective(fc.fieldOfView, aspect, nearClip, farClip);
    fc.viewProjection = fc.projection * fc.view;

    // Light and the scene's look settings.
    FrameLight& fl = out.light;
    fl = FrameLight{};
    if (const Light* light = Light::main(); light && Drawable(light)) {
        fl.direction = light->transform()->forward().normalized();
        fl.color = light->color * light->intensity;
        fl.color.a = 1.0f;
        fl.shadowStrength = Mathf::Clamp01(light->shadowStrength);
    } else {
        fl.direction = Vector3{0.25f, -0.85f, 0.45f}.normalized();
        fl.color = Color::white();
    }
    const RenderSettings& rs = rt.Service<RenderSettings>();
    // The shader lights in linear space; settings are display colours.
    auto linear = [](Color c, float k) {
        return Color{std::pow(c.r, 2.2f) * k, std::pow(c.g, 2.2f) * k, std::pow(c.b, 2.2f) * k, 1.0f};
    };
    fl.ambientSky = linear(rs.ambientSkyColor, rs.ambientIntensity);
    fl.ambientGround = linear(rs.ambientGroundColor, rs.ambientIntensity);
    fl.shadowSoftness = rs.shadowSoftness;
    fl.fog = rs.fog;
    fl.fogStart = rs.fogStart;
    fl.fogEnd = rs.fogEnd;

    AddMeshItems(out);
    AddLines(out);
    AddParticles(out);
    FitShadows(out);
    MergeSmallMeshes(out);
    EmitBatches(out);
    AddWorldTexts(out, font);
    AddInterface(out, font);
}

// ---- 3D ----------------------------------------------------------------------------------------------

void DrawListBuilder::AddMeshItems(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    uint32_t sequence = 0;
    const Vector3 camPos = out.camera.position, camFwd = out.camera.forward;
    auto add = [&](const Renderer& r, const Mesh* mesh, Matrix4x4 model, Pass pass, float weight,
                   bool blend) {
        const Material* m = r.sharedMaterial.get();
        if (pass == Pass::Opaque && m && m->transparent) pass = Pass::Transparent;
        Item& it = items_.emplace_back();
        FillInstance(it.instance, model, m, r.receiveShadows, weight);
        it.mesh = mesh;
        it.texture = m ? m->texture : TextureKind::None;
        it.pass = pass;
        it.doubleSided = (m && m->doubleSided) || pass == Pass::Decal;
        it.castShadows = r.castShadows && pass == Pass::Opaque;
        it.blendShape = blend;
        it.sequence = sequence++;
        const Vector3 centre{model.m[12], model.m[13], model.m[14]};
        it.depth = Vector3::Dot(centre - camPos, camFwd);
        return &it;
    };

    for (const MeshRenderer* r : reg.meshRenderers) {
        if (!Drawable(r) || !r->mesh || r->mesh->indices.empty()) continue;
        add(*r, r->mesh.get(), r->transform()->localToWorldMatrix(), Pass::Opaque, 0.0f, false);
    }
    for (const Decal* d : reg.decals) {
        if (!Drawable(d)) continue;
        const Mesh* mesh = d->mesh && !d->mesh->indices.empty() ? d->mesh.get() : decalQuad_.get();
        Matrix4x4 model = d->transform()->localToWorldMatrix();
        model.m[13] += kDecalLift;
        add(*d, mesh, model, Pass::Decal, 0.0f, false)->sortingOrder = d->sortingOrder;
    }
    for (const SkinnedMeshRenderer* r : reg.skinnedMeshRenderers) {
        if (!Drawable(r) || !r->mesh || r->mesh->indices.empty()) continue;
        const Mesh& mesh = *r->mesh;
        const Matrix4x4 model = r->transform()->localToWorldMatrix();
        const std::vector<float>& w = r->blendShapeWeights();
        bool others = false;
        for (size_t i = 1; i < w.size() && i < mesh.blendShapes.size(); ++i) others |= w[i] != 0.0f;
        if (!others) {
            add(*r, &mesh, model, Pass::Opaque, r->GetBlendShapeWeight(0) * 0.01f,
                mesh.blendShapeCount() > 0);
            continue;
        }
        // Several shapes at once: blend on the CPU into the dynamic buffers.
        Item* it = add(*r, nullptr, model, Pass::Opaque, 0.0f, false);
        it->firstVertex = static_cast<int>(out.dynVertices.size());
        it->vertexCount = mesh.vertexCount();
        for (int v = 0; v < mesh.vertexCount(); ++v) {
            Vector3 p = mesh.vertices[v];
            Vector3 n = v < static_cast<int>(mesh.normals.size()) ? mesh.normals[v] : Vector3::up();
            for (size_t s = 0; s < w.size() && s < mesh.blendShapes.size(); ++s) {
                if (w[s] == 0.0f) continue;
                const BlendShape& bs = mesh.blendShapes[s];
                const float k = w[s] * 0.01f;
                if (v < static_cast<int>(bs.deltaVertices.size())) p += bs.deltaVertices[v] * k;
                if (v < static_cast<int>(bs.deltaNormals.size())) n += bs.deltaNormals[v] * k;
            }
            n = n.normalized();
            const Vector2 uv = v < static_cast<int>(mesh.uv.size()) ? mesh.uv[v] : Vector2{};
            out.dynVertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {1, 1, 1, 1}});
        }
        it->firstIndex = static_cast<int>(out.dynIndices.size());
        it->indexCount = static_cast<int>(mesh.indices.size());
        for (uint32_t i : mesh.indices) out.dynIndices.push_back(static_cast<uint32_t>(it->firstVertex) + i);
    }
}

void DrawListBuilder::FitShadows(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    FrameLight& fl = out.light;
    bool any = false;
    RenderBounds box;
    auto take = [&](const Renderer* r) {
        if (!Drawable(r) || !r->castShadows) return;
        if (r->sharedMaterial && r->sharedMaterial->transparent) return;
        const RenderBounds b = r->bounds();
        // Flat things (floors) cast nothing worth a shadow map's resolution.
        if (b.extents.y < 0.01f || b.extents.x > kMaxShadowRadius || b.extents.z > kMaxShadowRadius) return;
        if (!any)
            box = b;
        else
            box.Encapsulate(b);
        any = true;
    };
    for (const MeshRenderer* r : reg.meshRenderers) take(r);
    for (const SkinnedMeshRenderer* r : reg.skinnedMeshRenderers) take(r);
    for (const LineRenderer* r : reg.lineRenderers) take(r);
    fl.shadows = any && fl.shadowStrength > 0.0f;
    if (!fl.shadows) return;

    const float radius = std::min(box.extents.magnitude() + 1.0f, kMaxShadowRadius);
    Vector3 up = std::fabs(fl.direction.y) > 0.95f ? Vector3::forward() : Vector3::up();
    const Quaternion q = Quaternion::LookRotation(fl.direction, up);
    // Snap the centre to whole texels in light space, so shadows do not crawl as the box moves.
    const float texel = 2.0f * radius / kShadowMapSize;
    const float snap = 2.0f * radius / kSmallestShadowMapSize;
    const Quaternion inv = Quaternion::Inverse(q);
    Vector3 c = inv * box.center;
    c.x = std::round(c.x / snap) * snap;
    c.y = std::round(c.y / snap) * snap;
    const Vector3 centre = q * c;
    const float depth = radius + 2.0f;
    const Matrix4x4 view = Matrix4x4::TRS(centre - fl.direction * depth, q, Vector3::one()).inverse();
    const Matrix4x4 proj = Matrix4x4::Orthographic(-radius, radius, -radius, radius, 0.05f, depth * 2.0f);
    fl.shadowViewProjection = proj * view;
    fl.shadowTexelWorld = texel;
}

void DrawListBuilder::MergeSmallMeshes(DrawList& out) {
    // Small opaque meshes that few renderers share (a fruit's stem and leaves, an obstacle's bolts) would
    // each cost a draw, and one more in the shadow pass. Copied into the dynamic buffers in world space
    // they share one draw per look; well-shared meshes stay instanced.
    mergeKeys_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.pass != Pass::Opaque || !it.mesh || it.blendShape ||
            it.mesh->vertexCount() > kMergeVertexLimit)
            continue;
        MergeKey& k = mergeKeys_.emplace_back();
        k.item = i;
        k.mesh = it.mesh->id();
        k.state = static_cast<int>(it.texture) * 4 + (it.doubleSided ? 2 : 0) + (it.castShadows ? 1 : 0);
        const Instance& in = it.instance;
        float* l = k.look;
        std::memcpy(l, in.emission, sizeof(in.emission));
        l[4] = in.pattern[3];                   // metallic
        l[5] = in.misc[0];                      // fill amount
        l[6] = in.misc[2];                      // receives shadows
        l[7] = in.misc[3];                      // unlit
        l[15] = in.surface[0];                  // tube shading
        if (it.texture != TextureKind::None) {  // the pattern's colour and placement only show with one
            std::memcpy(l + 8, in.pattern, 3 * sizeof(float));
            std::memcpy(l + 11, in.uv, sizeof(in.uv));
        }
    }
    if (mergeKeys_.size() < 2) return;

    // Drop meshes drawn often enough to be worth their own instanced draw.
    std::sort(mergeKeys_.begin(), mergeKeys_.end(), [](const MergeKey& a, const MergeKey& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.state != b.state) return a.state < b.state;
        return a.item < b.item;
    });
    size_t kept = 0;
    for (size_t run = 0; run < mergeKeys_.size();) {
        size_t end = run + 1;
        while (end < mergeKeys_.size() && mergeKeys_[end].mesh == mergeKeys_[run].mesh &&
               mergeKeys_[end].state == mergeKeys_[run].state)
            ++end;
        if (end - run < static_cast<size_t>(kMergeBelowInstances))
            for (size_t i = run; i < end; ++i) mergeKeys_[kept++] = mergeKeys_[i];
        run = end;
    }
    mergeKeys_.resize(kept);

    std::sort(mergeKeys_.begin(), mergeKeys_.end(),
              [](const MergeKey& a, const MergeKey& b) { return a.LookBefore(b); });
    for (size_t group = 0; group < mergeKeys_.size();) {
        size_t end = group + 1;
        while (end < mergeKeys_.size() && mergeKeys_[end].SameLook(mergeKeys_[group])) ++end;
        if (end - group < 2) {
            group = end;
            continue;
        }
        Item merged = items_[mergeKeys_[group].item];
        merged.mesh = nullptr;
        std::memcpy(merged.instance.model, Matrix4x4::identity().m, sizeof(merged.instance.model));
        Put4(merged.instance.color, 1, 1, 1, 1);
        merged.instance.misc[1] = 0.0f;
        merged.firstVertex = static_cast<int>(out.dynVertices.size());
        merged.firstIndex = static_cast<int>(out.dynIndices.size());
        for (size_t g = group; g < end; ++g) {
            Item& it = items_[mergeKeys_[g].item];
            it.merged = true;
            const Mesh& mesh = *it.mesh;
            // Normals through the inverse transpose, as the lit shader turns them; it also normalises them.
            float a[16];
            std::memcpy(a, it.instance.model, sizeof(a));
            const Vector3 c0{a[0], a[1], a[2]}, c1{a[4], a[5], a[6]}, c2{a[8], a[9], a[10]};
            Vector3 n0 = Vector3::Cross(c1, c2), n1 = Vector3::Cross(c2, c0), n2 = Vector3::Cross(c0, c1);
            const float det = Vector3::Dot(c0, n0);
            if (std::fabs(det) > 1e-12f) {
                n0 = n0 / det, n1 = n1 / det, n2 = n2 / det;
            } else {  // squashed flat: the plain matrix
                n0 = c0, n1 = c1, n2 = c2;
            }
            DynVertex vertex{};
            std::memcpy(vertex.color, it.instance.color, sizeof(vertex.color));
            const size_t base = out.dynVertices.size();
            const size_t vertexCount = mesh.vertices.size();
            const size_t normals = mesh.normals.size(), uvs = mesh.uv.size();
            out.dynVertices.resize(base + vertexCount);
            DynVertex* dst = out.dynVertices.data() + base;
            for (size_t v = 0; v < vertexCount; ++v) {
                const Vector3 p = mesh.vertices[v];
                vertex.pos[0] = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
                vertex.pos[1] = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
                vertex.pos[2] = a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14];
                const Vector3 n = v < normals ? mesh.normals[v] : Vector3::up();
                vertex.normal[0] = n0.x * n.x + n1.x * n.y + n2.x * n.z;
                vertex.normal[1] = n0.y * n.x + n1.y * n.y + n2.y * n.z;
                vertex.normal[2] = n0.z * n.x + n1.z * n.y + n2.z * n.z;
                const Vector2 uv = v < uvs ? mesh.uv[v] : Vector2{};
                vertex.uv[0] = uv.x;
                vertex.uv[1] = uv.y;
                dst[v] = vertex;
            }
            // Triangles pointing past the vertices are dropped, as for meshes on the GPU.
            const std::vector<uint32_t>& idx = mesh.indices;
            const size_t firstIndex = out.dynIndices.size();
            out.dynIndices.resize(firstIndex + idx.size());
            uint32_t* di = out.dynIndices.data() + firstIndex;
            const uint32_t n = static_cast<uint32_t>(vertexCount), shift = static_cast<uint32_t>(base);
            for (size_t t = 0; t + 2 < idx.size(); t += 3)
                if (idx[t] < n && idx[t + 1] < n && idx[t + 2] < n) {
                    di[0] = shift + idx[t], di[1] = shift + idx[t + 1], di[2] = shift + idx[t + 2];
                    di += 3;
                }
            out.dynIndices.resize(static_cast<size_t>(di - out.dynIndices.data()));
        }
        merged.vertexCount = static_cast<int>(out.dynVertices.size()) - merged.firstVertex;
        merged.indexCount = static_cast<int>(out.dynIndices.size()) - merged.firstIndex;
        items_.push_back(merged);
        group = end;
    }
}

void DrawListBuilder::EmitBatches(DrawList& out) {
    order_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i)
        if (!items_[i].merged) order_.push_back(i);
    auto meshKey = [](const Item& it) { return it.mesh ? it.mesh->id() : 0; };
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
        const Item &a = items_[ia], &b = items_[ib];
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.pass == Pass::Transparent && a.depth != b.depth) return a.depth > b.depth;
        if (a.pass == Pass::Decal && a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        // Dynamic geometry last and never merged.
        if ((a.mesh == nullptr) != (b.mesh == nullptr)) return a.mesh != nullptr;
        if (meshKey(a) != meshKey(b)) return meshKey(a) < meshKey(b);
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.doubleSided != b.doubleSided) return a.doubleSided < b.doubleSided;
        if (a.castShadows != b.castShadows) return a.castShadows < b.castShadows;
        if (a.blendShape != b.blendShape) return a.blendShape < b.blendShape;
        return a.sequence < b.sequence;
    });
    for (uint32_t idx : order_) {
        const Item& it = items_[idx];
        MeshBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
        const bool merge = last && it.mesh && last->mesh == it.mesh && last->pass == it.pass &&
                           last->texture == it.texture && last->doubleSided == it.doubleSided &&
                           last->castShadows == it.castShadows && last->blendShape == it.blendShape;
        out.instances.push_back(it.instance);
        if (merge) {
            ++last->instanceCount;
            continue;
        }
        MeshBatch& b = out.batches.emplace_back();
        b.mesh = it.mesh;
        b.firstVertex = it.firstVertex;
        b.vertexCount = it.vertexCount;
        b.firstIndex = it.firstIndex;
        b.indexCount = it.indexCount;
        b.firstInstance = static_cast<int>(out.instances.size()) - 1;
        b.instanceCount = 1;
        b.texture = it.texture;
        b.pass = it.pass;
        b.doubleSided = it.doubleSided;
        b.castShadows = it.castShadows;
        b.blendShape = it.blendShape;
    }
}

}  // namespace pulpline::gl
