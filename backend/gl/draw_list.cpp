#include "backend/gl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/gl/font.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"

namespace pulpline::gl {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDecalLift = 0.004f;       // world units above the surface a decal lies on
constexpr float kMaxShadowRadius = 40.0f;  // world units the shadow map covers at most
constexpr int kShadowMapSize = 2048;
constexpr int kCapRings = 3;  // rings of a tube's rounded end

void Put4(float* dst, float a, float b, float c, float d) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

void FillInstance(Instance& in, const Matrix4x4& model, const Material* m, bool receiveShadows,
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
}

bool Drawable(const Component* c) { return c && c->isActiveAndEnabled(); }

Vector3 AnyPerpendicular(Vector3 t) {
    const Vector3 a = std::fabs(t.y) < 0.9f ? Vector3::up() : Vector3::right();
    return Vector3::Cross(t, a).normalized();
}

}  // namespace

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
    bool merged = false;  // drawn as part of a merged item
};

// What must match for two small meshes to share a merged draw: the batch state and every per-instance
// value but the model matrix and the colour (which moves into the vertices).
struct DrawListBuilder::MergeKey {
    uint32_t item = 0;
    uint64_t mesh = 0;
    int state = 0;  // texture, double-sided, casts shadows
    float look[15] = {};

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

void DrawListBuilder::AddLines(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    uint32_t sequence = 1u << 20;
    for (const LineRenderer* lr : reg.lineRenderers) {
        if (!Drawable(lr) || lr->positionCount() < 2) continue;
        // Points in world space, without repeats (a zero-length segment has no direction).
        tubePoints_.clear();
        const Matrix4x4 toWorld =
            lr->useWorldSpace ? Matrix4x4::identity() : lr->transform()->localToWorldMatrix();
        for (const Vector3& p : lr->positions()) {
            const Vector3 w = lr->useWorldSpace ? p : toWorld.MultiplyPoint3x4(p);
            if (tubePoints_.empty() || (w - tubePoints_.back()).sqrMagnitude() > 1e-8f)
                tubePoints_.push_back(w);
        }
        const int n = static_cast<int>(tubePoints_.size());
        if (n < 2) continue;
        float total = 0.0f;
        for (int i = 1; i < n; ++i) total += Vector3::Distance(tubePoints_[i - 1], tubePoints_[i]);
        if (total <= 0.0f) continue;

        const Material* m = lr->sharedMaterial.get();
        Item& it = items_.emplace_back();
        FillInstance(it.instance, Matrix4x4::identity(), m, lr->receiveShadows, 0.0f);
        it.texture = m ? m->texture : TextureKind::None;
        it.pass = m && m->transparent ? Pass::Transparent : Pass::Opaque;
        it.castShadows = lr->castShadows && it.pass == Pass::Opaque;
        it.doubleSided = lr->flat || (m && m->doubleSided);
        it.sequence = sequence++;
        it.firstVertex = static_cast<int>(out.dynVertices.size());
        it.firstIndex = static_cast<int>(out.dynIndices.size());
        const Vector3 mid = tubePoints_[n / 2];
        it.depth = Vector3::Dot(mid - out.camera.position, out.camera.forward);

        auto vertex = [&](Vector3 p, Vector3 nrm, float u, float v, Color c) {
            out.dynVertices.push_back({{p.x, p.y, p.z}, {nrm.x, nrm.y, nrm.z}, {u, v}, {c.r, c.g, c.b, c.a}});
        };
        auto tangentAt = [&](int i) {
            const Vector3 a = tubePoints_[std::max(i - 1, 0)], b = tubePoints_[std::min(i + 1, n - 1)];
            return (b - a).normalized();
        };

        if (lr->flat) {
            // A ribbon lying flat, facing up.
            float along = 0.0f;
            for (int i = 0; i < n; ++i) {
                if (i > 0) along += Vector3::Distance(tubePoints_[i - 1], tubePoints_[i]);
                const float s = along / total;
                const Vector3 t = tangentAt(i);
                Vector3 side = Vector3::Cross(Vector3::up(), t).normalized();
                if (side.sqrMagnitude() < 0.5f) side = Vector3::right();
                const float half = lr->WidthAt(s) * 0.5f;
                const Color c = lr->colorGradient.Evaluate(s);
                vertex(tubePoints_[i] - side * half, Vector3::up(), s, 0.0f, c);
                vertex(tubePoints_[i] + side * half, Vector3::up(), s, 1.0f, c);
            }
            for (int i = 0; i + 1 < n; ++i) {
                const uint32_t a = it.firstVertex + 2 * i;
                out.dynIndices.insert(out.dynIndices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            }
        } else {
            // A round tube: rings along the line with parallel-transported frames, rounded ends.
            constexpr int S = kTubeSides;
            Vector3 normal = AnyPerpendicular(tangentAt(0));
            int rings = 0;
            // uv.x runs 0..1 along the line (so "_FillAmount" reveals a share of it), uv.y around it.
            auto ring = [&](Vector3 centre, Vector3 t, Vector3 nrm, float radius, float axial, float s,
                            Color c) {
                // axial: -1..1, how far the ring's normals lean along the tangent (end caps).
                const Vector3 b = Vector3::Cross(t, nrm);
                const float lean = std::sqrt(std::max(0.0f, 1.0f - axial * axial));
                for (int j = 0; j <= S; ++j) {
                    const float a = 2.0f * kPi * static_cast<float>(j) / S;
                    const Vector3 dir = nrm * std::cos(a) + b * std::sin(a);
                    const Vector3 nn = dir * lean + t * axial;
                    vertex(centre + nn * radius, nn, s, static_cast<float>(j) / S, c);
                }
                ++rings;
            };
            float along = 0.0f;
            const Color c0 = lr->colorGradient.Evaluate(0.0f);
            const float r0 = lr->WidthAt(0.0f) * 0.5f;
            const Vector3 t0 = tangentAt(0);
            for (int k = 0; k < kCapRings; ++k) {
                const float phi = static_cast<float>(k) / kCapRings * kPi * 0.5f;  // 0 at the pole
                ring(tubePoints_[0], t0, normal, r0, -std::cos(phi), 0.0f, c0);
            }
            for (int i = 0; i < n; ++i) {
                if (i > 0) along += Vector3::Distance(tubePoints_[i - 1], tubePoints_[i]);
                const Vector3 t = tangentAt(i);
                Vector3 nn = normal - t * Vector3::Dot(normal, t);
                normal = nn.sqrMagnitude() > 1e-8f ? nn.normalized() : AnyPerpendicular(t);
                const float s = along / total;
                ring(tubePoints_[i], t, normal, lr->WidthAt(s) * 0.5f, 0.0f, s,
                     lr->colorGradient.Evaluate(s));
            }
            const Color c1 = lr->colorGradient.Evaluate(1.0f);
            const float r1 = lr->WidthAt(1.0f) * 0.5f;
            const Vector3 t1 = tangentAt(n - 1);
            for (int k = kCapRings - 1; k >= 0; --k) {
                const float phi = static_cast<float>(k) / kCapRings * kPi * 0.5f;
                ring(tubePoints_[n - 1], t1, normal, r1, std::cos(phi), 1.0f, c1);
            }
            for (int i = 0; i + 1 < rings; ++i)
                for (int j = 0; j < S; ++j) {
                    const uint32_t a = it.firstVertex + i * (S + 1) + j, b = a + 1, c = a + S + 1, d = c + 1;
                    out.dynIndices.insert(out.dynIndices.end(), {a, b, c, b, d, c});
                }
        }
        it.vertexCount = static_cast<int>(out.dynVertices.size()) - it.firstVertex;
        it.indexCount = static_cast<int>(out.dynIndices.size()) - it.firstIndex;
    }
}

void DrawListBuilder::AddParticles(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    spriteScratch_.clear();
    spriteDepth_.clear();
    uint32_t sequence = 1u << 21;
    for (const Renderer* base : reg.particleRenderers) {
        if (!Drawable(base) || base->kind() != RendererKind::Particles) continue;
        const auto* r = static_cast<const ParticleSystemRenderer*>(base);
        const ParticleSystem* ps = r->system();
        if (!ps || ps->particleCount() == 0) continue;
        const Material* m = r->sharedMaterial.get();
        const Color tint = m ? m->baseColor() : Color::white();
        const bool meshes =
            r->renderMode == ParticleSystemRenderer::RenderMode::Mesh && r->mesh && !r->mesh->indices.empty();
        for (int i = 0; i < ps->particleCount(); ++i) {
            const Vector3 p = ps->particlePosition(i);
            const Color c = ps->particleColor(i) * tint;
            const float size = ps->particleSize(i);
            if (meshes) {
                // Each piece tumbles at its own rate.
                const float age = ps->particleAge(i);
                const Quaternion q =
                    Quaternion::Euler(i * 47.0f + age * 220.0f, i * 91.0f + age * 150.0f, i * 13.0f);
                Item& it = items_.emplace_back();
                FillInstance(it.instance, Matrix4x4::TRS(p, q, Vector3{size, size, size}), m, true, 0.0f);
                Put4(it.instance.color, c.r, c.g, c.b, c.a);
                it.mesh = r->mesh.get();
                it.texture = m ? m->texture : TextureKind::None;
                it.pass = m && m->transparent ? Pass::Transparent : Pass::Opaque;
                it.castShadows = r->castShadows && it.pass == Pass::Opaque;
                it.sequence = sequence++;
                it.depth = Vector3::Dot(p - out.camera.position, out.camera.forward);
                continue;
            }
            const float depth = Vector3::Dot(p - out.camera.position, out.camera.forward);
            if (depth <= 0.0f) continue;
            spriteScratch_.push_back({{p.x, p.y, p.z}, size, {c.r, c.g, c.b, c.a}});
            spriteDepth_.push_back(depth);
        }
    }
    // Back to front, so soft edges blend over what lies behind them.
    spriteOrder_.resize(spriteScratch_.size());
    for (uint32_t i = 0; i < spriteOrder_.size(); ++i) spriteOrder_[i] = i;
    std::sort(spriteOrder_.begin(), spriteOrder_.end(),
              [&](uint32_t a, uint32_t b) { return spriteDepth_[a] > spriteDepth_[b]; });
    for (uint32_t i : spriteOrder_) out.sprites.push_back(spriteScratch_[i]);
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
    const Quaternion inv = Quaternion::Inverse(q);
    Vector3 c = inv * box.center;
    c.x = std::round(c.x / texel) * texel;
    c.y = std::round(c.y / texel) * texel;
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

// ---- interface ---------------------------------------------------------------------------------------

namespace {

int ShapeOf(const Sprite& s, float& parameter) {
    const std::string& n = s.name;
    if (n.empty()) return kUiPlain;
    if (n == "rounded") return kUiRounded;
    if (n == "circle") return kUiCircle;
    if (n == "ring") return kUiRing;
    if (n == "knob") return kUiKnob;
    if (n == "star") return kUiStar;
    if (n == "arrow") return kUiArrow;
    if (n == "hand") return kUiHand;
    if (n == "gift") {
        parameter = 0.0f;
        return kUiGift;
    }
    if (n.rfind("gift_", 0) == 0) {
        parameter = static_cast<float>(std::atoi(n.c_str() + 5));
        return kUiGift;
    }
    return kUiPlain;
}

// Bilinear point of a quad: s along the bottom edge, t up the left edge.
Vector2 QuadPoint(const UiQuad& q, float s, float t) {
    const Vector2 o = q.corners[0];
    const Vector2 ex{q.corners[3].x - o.x, q.corners[3].y - o.y};
    const Vector2 ey{q.corners[1].x - o.x, q.corners[1].y - o.y};
    return {o.x + ex.x * s + ey.x * t, o.y + ex.y * s + ey.y * t};
}

UiQuad AxisQuad(Vector2 centre, Vector2 size) {
    UiQuad q;
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    q.corners = {Vector2{centre.x - hx, centre.y - hy}, Vector2{centre.x - hx, centre.y + hy},
                 Vector2{centre.x + hx, centre.y + hy}, Vector2{centre.x + hx, centre.y - hy}};
    q.bounds = {centre.x - hx, centre.y - hy, size.x, size.y};
    q.center = centre;
    q.size = size;
    return q;
}

}  // namespace

void DrawListBuilder::AddQuad(DrawList& out, const UiQuad& q, float u0, float v0, float u1, float v1, Color c,
                              int shape, float parameter) {
    if (c.a <= 0.0f || u1 <= u0 || v1 <= v0) return;
    const Vector2 p00 = QuadPoint(q, u0, v0), p01 = QuadPoint(q, u0, v1), p11 = QuadPoint(q, u1, v1),
                  p10 = QuadPoint(q, u1, v0);
    auto v = [&](Vector2 p, float u, float w) {
        out.ui.push_back({{p.x, p.y},
                          {u, w},
                          {c.r, c.g, c.b, c.a},
                          {static_cast<float>(shape), q.size.x, q.size.y, parameter}});
    };
    v(p00, u0, v0);
    v(p10, u1, v0);
    v(p11, u1, v1);
    v(p00, u0, v0);
    v(p11, u1, v1);
    v(p01, u0, v1);
}

void DrawListBuilder::AddText(DrawList& out, const Font& font, const TextLabel& label, float pixelHeight,
                              const UiQuad& quad, float tint) {
    if (label.text.empty() || pixelHeight <= 0.5f || label.color.a <= 0.0f) return;
    const bool bold = label.bold;
    float scale = pixelHeight / font.bakeLineHeight();
    const float w = quad.size.x, h = quad.size.y;
    const Text* uiText = label.isWorldText() ? nullptr : static_cast<const Text*>(&label);

    // Lines: split at '\n', and at the rect's width when wrapping. Kept as ranges of the string.
    lineRanges_.clear();
    const std::string& s = label.text;
    const float maxWidth = w / scale;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        if (uiText && uiText->wrap && w > 0.0f) {
            size_t lineStart = start;
            while (lineStart < end) {
                size_t lastBreak = std::string::npos, i = lineStart;
                float width = 0.0f;
                while (i < end) {
                    size_t next = i;
                    const uint32_t cp = Font::NextCodepoint(s, next);
                    width += font.Find(cp, bold).advance;
                    if (width > maxWidth && lastBreak != std::string::npos) break;
                    if (cp == ' ') lastBreak = i;
                    i = next;
                }
                if (i >= end) {
                    lineRanges_.emplace_back(lineStart, end);
                    break;
                }
                lineRanges_.emplace_back(lineStart, lastBreak);
                lineStart = lastBreak + 1;
            }
            if (lineStart >= end && start == end) lineRanges_.emplace_back(start, end);
        } else {
            lineRanges_.emplace_back(start, end);
        }
        start = end + 1;
    }
    float widest = 0.0f;
    for (auto [a, b] : lineRanges_)
        widest = std::max(widest, font.MeasureLine(std::string_view(s).substr(a, b - a), bold));
    if (uiText && uiText->shrinkToFit && w > 0.0f && widest * scale > w) scale = w / widest;
    const float lineHeight = font.bakeLineHeight() * scale;
    const float total = lineHeight * static_cast<float>(lineRanges_.size());

    int col = 1, row = 1;  // 0 left/top, 1 centre, 2 right/bottom
    switch (label.alignment) {
        case TextAlignment::TopLeft:
            col = 0, row = 0;
            break;
        case TextAlignment::Top:
            col = 1, row = 0;
            break;
        case TextAlignment::TopRight:
            col = 2, row = 0;
            break;
        case TextAlignment::Left:
            col = 0, row = 1;
            break;
        case TextAlignment::Center:
            col = 1, row = 1;
            break;
        case TextAlignment::Right:
            col = 2, row = 1;
            break;
        case TextAlignment::BottomLeft:
            col = 0, row = 2;
            break;
        case TextAlignment::Bottom:
            col = 1, row = 2;
            break;
        case TextAlignment::BottomRight:
            col = 2, row = 2;
            break;
    }
    const float top = row == 0 ? h : (row == 1 ? (h + total) * 0.5f : total);

    // Edge vectors of the rect, per pixel.
    const Vector2 o = quad.corners[0];
    float rad = quad.rotation * Mathf::Deg2Rad;
    const Vector2 ex{std::cos(rad), std::sin(rad)}, ey{-std::sin(rad), std::cos(rad)};
    auto toScreen = [&](float x, float y) {
        return Vector2{o.x + ex.x * x + ey.x * y, o.y + ex.y * x + ey.y * y};
    };

    const float dpp = font.distancePerPixel();
    const float outlineBake =
        label.outlineWidth > 0.0f && !lineRanges_.empty()
            ? label.outlineWidth *
                  (pixelHeight / std::max(1e-3f, label.isWorldText() ? pixelHeight : pixelHeight)) / scale
            : 0.0f;
    (void)outlineBake;
    for (int pass = 0; pass < 2; ++pass) {
        Color c = pass == 0 ? label.outlineColor : label.color;
        float threshold = 0.5f;
        if (pass == 0) {
            if (label.outlineWidth <= 0.0f) continue;
            // outlineWidth is in the label's own units: canvas units for Text, world units for WorldText;
            // both scale with pixelHeight / fontSize.
            const float fontSize = label.isWorldText() ? static_cast<const WorldText&>(label).fontSize
                                                       : static_cast<const Text&>(label).fontSize;
            const float outlinePx = fontSize > 0.0f ? label.outlineWidth * pixelHeight / fontSize : 0.0f;
            threshold = std::max(0.06f, 0.5f - outlinePx / scale * dpp);
            c.a *= label.color.a;
        }
        c = Color{c.r * tint, c.g * tint, c.b * tint, c.a};
        for (size_t li = 0; li < lineRanges_.size(); ++li) {
            const std::string_view line = std::string_view(s).substr(
                lineRanges_[li].first, lineRanges_[li].second - lineRanges_[li].first);
            const float lw = font.MeasureLine(line, bold) * scale;
            float x = col == 0 ? 0.0f : (col == 1 ? (w - lw) * 0.5f : w - lw);
            const float baseline = top - lineHeight * static_cast<float>(li) - font.ascent() * scale;
            uint32_t prev = 0;
            for (size_t i = 0; i < line.size();) {
                const uint32_t cp = Font::NextCodepoint(line, i);
                if (prev) x += font.Kerning(prev, cp, bold) * scale;
                prev = cp;
                const Glyph& g = font.Find(cp, bold);
                if (g.visible) {
                    const float x0 = x + g.x0 * scale, x1 = x + g.x1 * scale;
                    const float y0 = baseline + g.y0 * scale, y1 = baseline + g.y1 * scale;
                    const Vector2 p00 = toScreen(x0, y0), p10 = toScreen(x1, y0), p11 = toScreen(x1, y1),
                                  p01 = toScreen(x0, y1);
                    auto v = [&](Vector2 p, float u, float vv) {
                        out.ui.push_back({{p.x, p.y},
                                          {u, vv},
                                          {c.r, c.g, c.b, c.a},
                                          {static_cast<float>(kUiGlyph), scale, 0.0f, threshold}});
                    };
                    v(p00, g.u0, g.v0);
                    v(p10, g.u1, g.v0);
                    v(p11, g.u1, g.v1);
                    v(p00, g.u0, g.v0);
                    v(p11, g.u1, g.v1);
                    v(p01, g.u0, g.v1);
                }
                x += g.advance * scale;
            }
        }
    }
}

void DrawListBuilder::AddWorldTexts(DrawList& out, const Font* font) {
    if (!font) return;
    const FrameCamera& fc = out.camera;
    const float tanHalf = std::tan(fc.fieldOfView * Mathf::Deg2Rad * 0.5f);
    for (const WorldText* label : Runtime::Current()->Service<WorldTextList>().labels) {
        if (!Drawable(label) || label->text.empty()) continue;
        const Vector3 p = label->transform()->position();
        const float depth = Vector3::Dot(p - fc.position, fc.forward);
        if (depth <= 0.05f) continue;
        const Vector3 ndc = fc.viewProjection.MultiplyPoint(p);
        const Vector2 screen{(ndc.x * 0.5f + 0.5f) * out.width, (ndc.y * 0.5f + 0.5f) * out.height};
        const float worldHeight = label->fontSize * label->transform()->lossyScale().y;
        const float pixelHeight = worldHeight / (2.0f * depth * tanHalf) * out.height;
        if (pixelHeight < 1.0f) continue;
        // A rect centred on the point, as wide as the text.
        const float width =
            font->MeasureLine(label->text, label->bold) * pixelHeight / font->bakeLineHeight();
        AddText(out, *font, *label, pixelHeight, AxisQuad(screen, {width + 2.0f, pixelHeight}), 1.0f);
    }
}

void DrawListBuilder::AddInterface(DrawList& out, const Font* font) {
    UiLayout::CollectAll(nodes_);
    nodeTint_.assign(nodes_.size(), 1.0f);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const UiNode& node = nodes_[i];
        // A pressed button darkens itself and everything on it.
        float tint = node.parent >= 0 ? nodeTint_[node.parent] : 1.0f;
        if (node.button && node.button->isPressed())
            tint *= 0.82f;
        else if (node.button && !node.button->interactable)
            tint *= 0.7f;
        nodeTint_[i] = tint;

        if (node.image && node.image->color.a > 0.0f) {
            const Image& img = *node.image;
            float parameter = 0.0f;
            const int shape = ShapeOf(img.sprite, parameter);
            UiQuad q = node.quad;
            if (img.preserveAspect && shape != kUiPlain && shape != kUiRounded) {
                const float side = std::min(q.size.x, q.size.y);
                const float su = side / std::max(q.size.x, 1e-3f), sv = side / std::max(q.size.y, 1e-3f);
                const Vector2 a = QuadPoint(q, 0.5f - su * 0.5f, 0.5f - sv * 0.5f);
                UiQuad sq = q;
                const Vector2 b = QuadPoint(q, 0.5f + su * 0.5f, 0.5f - sv * 0.5f);
                const Vector2 c = QuadPoint(q, 0.5f - su * 0.5f, 0.5f + sv * 0.5f);
                sq.corners = {a, c, Vector2{b.x + c.x - a.x, b.y + c.y - a.y}, b};
                sq.size = {side, side};
                q = sq;
            }
            if (shape == kUiRounded)
                parameter = std::min(0.5f * std::min(q.size.x, q.size.y), 36.0f * node.pixelsPerUnit);
            float u0, v0, u1, v1;
            img.VisibleRange(u0, v0, u1, v1);
            const Color c{img.color.r * tint, img.color.g * tint, img.color.b * tint, img.color.a};
            AddQuad(out, q, u0, v0, u1, v1, c, shape, parameter);
        }
        if (node.slider && !node.slider->fillRect && !node.image) {
            // A bare slider: draw a track and its fill.
            const float r = 0.5f * std::min(node.quad.size.x, node.quad.size.y);
            AddQuad(out, node.quad, 0, 0, 1, 1, Color{0, 0, 0, 0.25f}, kUiRounded, r);
            AddQuad(out, node.quad, 0, 0, Mathf::Clamp01(node.slider->normalizedValue()), 1,
                    Color{0.35f * tint, 0.85f * tint, 0.4f * tint, 1.0f}, kUiRounded, r);
        }
        if (node.joystick && !node.joystick->background && node.joystick->isPressed()) {
            // A joystick without its own pictures: a soft ring where the thumb landed and a knob.
            const float radius = node.joystick->radiusPixels();
            const Vector2 base = node.joystick->basePosition(), knob = node.joystick->knobPosition();
            AddQuad(out, AxisQuad(base, {radius * 2.3f, radius * 2.3f}), 0, 0, 1, 1, Color{1, 1, 1, 0.28f},
                    kUiCircle, 0);
            AddQuad(out, AxisQuad(base, {radius * 2.3f, radius * 2.3f}), 0, 0, 1, 1, Color{1, 1, 1, 0.8f},
                    kUiRing, 0);
            AddQuad(out, AxisQuad(knob, {radius * 0.95f, radius * 0.95f}), 0, 0, 1, 1, Color::white(),
                    kUiKnob, 0);
        }
        if (node.text && font && !node.text->isWorldText()) {
            const auto& t = static_cast<const Text&>(*node.text);
            AddText(out, *font, t, t.fontSize * node.pixelsPerUnit, node.quad, tint);
        }
    }
}

}  // namespace pulpline::gl
