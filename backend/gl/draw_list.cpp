/*
 * Turns the live scene into one frame's draw list. Build settles the camera and light first,
 * because item depths and the shadow fit read them, then gathers Items from the registries, and
 * EmitBatches sorts those not marked merged and writes them out as batches and instances. A batch
 * finds its instances only by their position in the instances list, so instances that share a
 * batch must be pushed one after another. Geometry blended or joined on the CPU goes to
 * dynVertices and dynIndices, whose indices count from the start of the whole buffer.
 */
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
// A fraction of the way to black: at 0.6 a background channel of 0.5 becomes 0.2.
constexpr float kBarDim = 0.6f;  // how far the bars beside the portrait column are darkened
}  // namespace

// mergedShadowRanges goes although the merged buffers stay: which ranges cast is collected again
// each frame.
void DrawList::Clear() {
    instances.clear();
    batches.clear();
    dynVertices.clear();
    dynIndices.clear();
    sprites.clear();
    ui.clear();
    mergedShadowRanges.clear();
}

// Merged casters are not counted again one by one, since the shadow pass draws them by range. Five
// batches with three casters, two of them merged into one range, make 5 + 1 + 1 = 7 calls; sprites
// and interface add one each when present.
int DrawList::drawCallCount() const {
    int calls = static_cast<int>(batches.size());
    if (light.shadows) {
        for (const MeshBatch& b : batches) calls += b.castShadows && !b.fromMerged ? 1 : 0;
        calls += static_cast<int>(mergedShadowRanges.size());
    }
    if (!sprites.empty()) ++calls;
    if (!ui.empty()) ++calls;
    return calls;
}

// Made once, so the quads keep their mesh ids from frame to frame. Decals without a mesh of their
// own share decalQuad_ and can be instanced together.
DrawListBuilder::DrawListBuilder()
    : decalQuad_(Mesh::Plane(1.0f, 1.0f, 1)), particleQuad_(Mesh::Quad(1.0f, 1.0f)) {}
DrawListBuilder::~DrawListBuilder() = default;

void DrawListBuilder::BuildWindow(Runtime& rt, int frameWidth, int frameHeight, const Font* font,
                                  DrawList& out) {
    // Build gets the column's size, not the window's, so the aspect ratio is that of the view. It
    // has to run before bars is set, which reads the background of the camera it settles.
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
    // A window can be 0 pixels high; at least 1 keeps the aspect ratio's division finite.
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
        // From 14 up and 9 back this looks down at the origin at about 57 degrees.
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
    // The list is reused, so last frame's values would linger without this reset. With no drawable
    // main light the default shadowStrength stays, and shadows can still be drawn.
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
        // The intensity multiplies after the curve, so doubling it doubles the linear light: a
        // channel of 0.5 at intensity 2 gives about 0.22 x 2 = 0.44.
        return Color{std::pow(c.r, 2.2f) * k, std::pow(c.g, 2.2f) * k, std::pow(c.b, 2.2f) * k, 1.0f};
    };
    fl.ambientSky = linear(rs.ambientSkyColor, rs.ambientIntensity);
    fl.ambientGround = linear(rs.ambientGroundColor, rs.ambientIntensity);
    fl.shadowSoftness = rs.shadowSoftness;
    fl.fog = rs.fog;
    fl.fogStart = rs.fogStart;
    fl.fogEnd = rs.fogEnd;

    // Whatever adds items or marks them merged must run before EmitBatches, which sorts items_
    // once and passes over the marked ones. FitShadows reads the registries and the light, not the
    // items.
    AddMeshItems(out);
    AddLines(out);
    AddParticles(out);
    FitShadows(out);
    MergeSmallMeshes(out);
    EmitBatches(out);
    CollectMergedShadows(out);
    AddWorldTexts(out, font);
    AddInterface(out, font);
}

// ---- 3D ----------------------------------------------------------------------------------------------

void DrawListBuilder::AddMeshItems(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    // The last tie-break when sorting: std::sort is not stable, so without it equal items could
    // swap places between frames.
    uint32_t sequence = 0;
    const Vector3 camPos = out.camera.position, camFwd = out.camera.forward;
    // Returns a pointer into items_, good only until the next add, because growing the vector may
    // move the items.
    auto add = [&](const Renderer& r, const Mesh* mesh, Matrix4x4 model, Pass pass, float weight,
                   bool blend) {
        const Material* m = r.sharedMaterial.get();
        // Only an opaque request gives way to the material; a decal stays in the decal pass even
        // when its material is transparent.
        if (pass == Pass::Opaque && m && m->transparent) pass = Pass::Transparent;
        Item& it = items_.emplace_back();
        FillInstance(it.instance, model, m, r.receiveShadows, weight);
        it.mesh = mesh;
        it.texture = m ? m->texture : TextureKind::None;
        it.pass = pass;
        it.doubleSided = (m && m->doubleSided) || pass == Pass::Decal;
        // Tested after the pass may have changed, so transparent meshes and decals cast nothing.
        // FitShadows leaves transparent materials out in the same way.
        it.castShadows = r.castShadows && pass == Pass::Opaque;
        it.blendShape = blend;
        it.sequence = sequence++;
        const Vector3 centre{model.m[12], model.m[13], model.m[14]};
        // Measured along the view direction to the object's origin, not to its nearest point, so a
        // large transparent mesh sorts by its pivot.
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
        // Raises this copy of the matrix along world y; the transform itself does not move. Level
        // with the floor, the decal would compete with it for depth.
        model.m[13] += kDecalLift;
        add(*d, mesh, model, Pass::Decal, 0.0f, false)->sortingOrder = d->sortingOrder;
    }
    for (const SkinnedMeshRenderer* r : reg.skinnedMeshRenderers) {
        if (!Drawable(r) || !r->mesh || r->mesh->indices.empty()) continue;
        const Mesh& mesh = *r->mesh;
        const Matrix4x4 model = r->transform()->localToWorldMatrix();
        const std::vector<float>& w = r->blendShapeWeights();
        bool others = false;
        // Starts at 1 because the GPU can apply shape 0 alone. Any other shape with a weight sends
        // the mesh down the CPU path.
        for (size_t i = 1; i < w.size() && i < mesh.blendShapes.size(); ++i) others |= w[i] != 0.0f;
        if (!others) {
            // Weights run to 100 here and to 1 in the instance: 25 becomes 0.25. The blend flag
            // depends on the mesh having shapes, not on the weight, so resting and squeezed copies
            // still share a batch.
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
            // Includes shape 0, as the item was added with weight 0 and no blend flag and the GPU
            // will not apply it again. Weights 50 and 20 add 0.5 and 0.2 of their deltas.
            for (size_t s = 0; s < w.size() && s < mesh.blendShapes.size(); ++s) {
                if (w[s] == 0.0f) continue;
                const BlendShape& bs = mesh.blendShapes[s];
                const float k = w[s] * 0.01f;
                if (v < static_cast<int>(bs.deltaVertices.size())) p += bs.deltaVertices[v] * k;
                if (v < static_cast<int>(bs.deltaNormals.size())) n += bs.deltaNormals[v] * k;
            }
            n = n.normalized();
            const Vector2 uv = v < static_cast<int>(mesh.uv.size()) ? mesh.uv[v] : Vector2{};
            // Still in the mesh's own space: the instance's model matrix places it, unlike the
            // vertices of a transparent run.
            out.dynVertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {1, 1, 1, 1}});
        }
        it->firstIndex = static_cast<int>(out.dynIndices.size());
        it->indexCount = static_cast<int>(mesh.indices.size());
        // Mesh index 3 with firstVertex 100 is stored as 103.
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

    // The length of the extents reaches the box's corners, so the square view covers the box
    // whichever way the light points, until the cap cuts it off. Extents of (2, 1, 2) have length
    // 3 and give radius 4; the eye then stands 6 back and the far plane lies at 12.
    const float radius = std::min(box.extents.magnitude() + 1.0f, kMaxShadowRadius);
    // Within about 18 degrees of vertical, world up is nearly parallel to the light and would
    // leave the view's roll ill-defined, so forward takes its place.
    Vector3 up = std::fabs(fl.direction.y) > 0.95f ? Vector3::forward() : Vector3::up();
    const Quaternion q = Quaternion::LookRotation(fl.direction, up);
    // Snap the centre to whole texels in light space, so shadows do not crawl as the box moves.
    const float texel = 2.0f * radius / kShadowMapSize;
    // The step is a texel of the smallest map, the coarsest one. A larger map whose size is a
    // whole multiple of it lands on whole texels too.
    const float snap = 2.0f * radius / kSmallestShadowMapSize;
    const Quaternion inv = Quaternion::Inverse(q);
    Vector3 c = inv * box.center;
    // Only x and y are rounded: z runs along the light and does not shift the texels.
    c.x = std::round(c.x / snap) * snap;
    c.y = std::round(c.y / snap) * snap;
    const Vector3 centre = q * c;
    const float depth = radius + 2.0f;
    const Matrix4x4 view = Matrix4x4::TRS(centre - fl.direction * depth, q, Vector3::one()).inverse();
    const Matrix4x4 proj = Matrix4x4::Orthographic(-radius, radius, -radius, radius, 0.05f, depth * 2.0f);
    fl.shadowViewProjection = proj * view;
    fl.shadowTexelWorld = texel;
}

// Sorting brings items that can share a draw next to each other, and the loop then joins
// neighbours. A property that must split batches therefore belongs in both the comparison and the
// merge test.
void DrawListBuilder::EmitBatches(DrawList& out) {
    order_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i)
        if (!items_[i].merged) order_.push_back(i);
    auto meshKey = [](const Item& it) { return it.mesh ? it.mesh->id() : 0; };
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
        const Item &a = items_[ia], &b = items_[ib];
        if (a.pass != b.pass) return a.pass < b.pass;
        // Farther first, so depth 12 is drawn before depth 5 and the nearer one blends over it.
        // Only equal depths go on to the grouping keys below.
        if (a.pass == Pass::Transparent && a.depth != b.depth) return a.depth > b.depth;
        // A higher sortingOrder is drawn later and ends up on top.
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
    for (size_t k = 0; k < order_.size(); ++k) {
        const Item& it = items_[order_[k]];
        if (it.pass == Pass::Transparent) {
            const size_t end = TransparentRunEnd(k);
            // A run of one falls through to the ordinary path and keeps its GPU mesh.
            if (end - k > 1) {
                EmitTransparentRun(k, end, out);
                // The loop's own increment then moves on to end.
                k = end - 1;
                continue;
            }
        }
        MeshBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
        // An item can join only the batch just written, as a batch's instances are consecutive:
        // meshes A, A, B give one batch from instance 0 with two and another from instance 2 with
        // one. Dynamic batches have a null mesh, so nothing joins them.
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
        b.fromMerged = it.fromMerged;
    }
}

}  // namespace pulpline::gl

namespace pulpline::gl {

// Small see-through meshes next to each other in the back-to-front order that look alike (a flame's
// layers) are one draw: their triangles keep that order, so they blend as they did one by one.
size_t DrawListBuilder::TransparentRunEnd(size_t first) {
    // Meshes with blend shapes stay out, because the run's single instance carries shape weight 0.
    auto mergeable = [&](const Item& it) {
        return it.pass == Pass::Transparent && it.mesh && !it.blendShape &&
               it.mesh->vertexCount() <= kMergeVertexLimit;
    };
    if (!mergeable(items_[order_[first]])) return first + 1;
    MergeKey head, next;
    head.Fill(items_[order_[first]], order_[first]);
    size_t end = first + 1;
    for (; end < order_.size(); ++end) {
        const Item& it = items_[order_[end]];
        if (!mergeable(it)) break;
        next.Fill(it, order_[end]);
        // Compared with the head, whose instance and texture draw the whole run. The search stops
        // at the first mismatch, since reaching past it would break the depth order: looks A, A,
        // B, A end the run at 2.
        if (!next.SameLook(head)) break;
    }
    return end;
}

void DrawListBuilder::EmitTransparentRun(size_t first, size_t end, DrawList& out) {
    const Item& head = items_[order_[first]];
    out.instances.push_back(head.instance);
    Instance& in = out.instances.back();
    // The run's vertices are written in world space, so the instance copied from the head must not
    // move them again. What is not overwritten here, such as its emission and pattern, holds for
    // the whole run.
    std::memcpy(in.model, Matrix4x4::identity().m, sizeof(in.model));
    Put4(in.color, 1, 1, 1, 1);
    in.misc[1] = 0.0f;
    MeshBatch& b = out.batches.emplace_back();
    b.firstVertex = static_cast<int>(out.dynVertices.size());
    b.firstIndex = static_cast<int>(out.dynIndices.size());
    for (size_t k = first; k < end; ++k) {
        const Item& it = items_[order_[k]];
        // An index survives the resize, which may move the buffer; that is why data() is asked for
        // only afterwards.
        const size_t base = out.dynVertices.size();
        out.dynVertices.resize(base + it.mesh->vertices.size());
        WriteWorldVertices(*it.mesh, it.instance, out.dynVertices.data() + base);
        AppendIndices(*it.mesh, static_cast<uint32_t>(base), out.dynIndices);
    }
    // Two meshes of 24 vertices added after 100 existing ones give firstVertex 100 and vertexCount
    // 48.
    b.vertexCount = static_cast<int>(out.dynVertices.size()) - b.firstVertex;
    b.indexCount = static_cast<int>(out.dynIndices.size()) - b.firstIndex;
    b.firstInstance = static_cast<int>(out.instances.size()) - 1;
    b.instanceCount = 1;
    b.texture = head.texture;
    b.pass = Pass::Transparent;
    b.doubleSided = head.doubleSided;
    b.castShadows = false;
}

}  // namespace pulpline::gl
