// Lines as lit tubes (or flat ribbons) and particles as camera-facing sprites.

#include <algorithm>
#include <cmath>

#include "backend/gl/draw_list_internal.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/scene/runtime.h"

namespace pulpline::gl {

using namespace draw_detail;

namespace {

// The cosine and sine round a tube's ring, worked out once: the same values each ring would compute.
struct RingTurns {
    // The last entry is a full turn and lands where entry 0 does, so a ring closes on a vertex of
    // its own with uv.y 1 instead of sharing the first one's 0.
    float cos[DrawListBuilder::kTubeSides + 1], sin[DrawListBuilder::kTubeSides + 1];
    RingTurns() {
        constexpr int S = DrawListBuilder::kTubeSides;
        for (int j = 0; j <= S; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / S;
            cos[j] = std::cos(a);
            sin[j] = std::sin(a);
        }
    }
};

// Room for `count` more indices at the end, written through the pointer returned.
uint32_t* GrowIndices(std::vector<uint32_t>& indices, size_t count) {
    // The pointer holds only until the vector next grows. Callers must write all `count` entries:
    // resize leaves zeros, which would index vertex 0.
    const size_t first = indices.size();
    indices.resize(first + count);
    return indices.data() + first;
}

}  // namespace

// Each line becomes one item, its geometry appended to the list's dynamic buffers in world space,
// which is why the instance's model matrix is the identity. A line with fewer than two distinct
// points adds nothing.
void DrawListBuilder::AddLines(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    // AddParticles numbers from 1 << 21, so the first 1,048,576 lines all stay below the
    // particles.
    uint32_t sequence = 1u << 20;
    for (const LineRenderer* lr : reg.lineRenderers) {
        if (!Drawable(lr) || lr->positionCount() < 2) continue;
        // Points in world space, without repeats (a zero-length segment has no direction).
        tubePoints_.clear();
        const Matrix4x4 toWorld =
            lr->useWorldSpace ? Matrix4x4::identity() : lr->transform()->localToWorldMatrix();
        for (const Vector3& p : lr->positions()) {
            const Vector3 w = lr->useWorldSpace ? p : toWorld.MultiplyPoint3x4(p);
            // Measured from the last point kept, with 1e-8 being 0.0001 units squared. Of x = 0,
            // 0.00006 and 0.00012 the second is dropped, but the third is far enough from the
            // first to stay.
            if (tubePoints_.empty() || (w - tubePoints_.back()).sqrMagnitude() > 1e-8f)
                tubePoints_.push_back(w);
        }
        const int n = static_cast<int>(tubePoints_.size());
        if (n < 2) continue;
        float total = 0.0f;
        for (int i = 1; i < n; ++i) total += Vector3::Distance(tubePoints_[i - 1], tubePoints_[i]);
        if (total <= 0.0f) continue;

        const Material* m = lr->sharedMaterial.get();
        // This reference lasts only while items_ does not grow, so nothing further down the loop
        // body may add an item.
        Item& it = items_.emplace_back();
        FillInstance(it.instance, Matrix4x4::identity(), m, lr->receiveShadows, 0.0f);
        it.texture = m ? m->texture : TextureKind::None;
        it.pass = m && m->transparent ? Pass::Transparent : Pass::Opaque;
        it.castShadows = lr->castShadows && it.pass == Pass::Opaque;
        it.doubleSided = lr->flat || (m && m->doubleSided);
        it.sequence = sequence++;
        it.firstVertex = static_cast<int>(out.dynVertices.size());
        it.firstIndex = static_cast<int>(out.dynIndices.size());
        // One depth stands for the whole line, taken at the middle point by index, not by length;
        // with two points that is the last one.
        const Vector3 mid = tubePoints_[n / 2];
        it.depth = Vector3::Dot(mid - out.camera.position, out.camera.forward);

        auto vertex = [&](Vector3 p, Vector3 nrm, float u, float v, Color c) {
            out.dynVertices.push_back({{p.x, p.y, p.z}, {nrm.x, nrm.y, nrm.z}, {u, v}, {c.r, c.g, c.b, c.a}});
        };
        // Inner points use the direction between their neighbours, end points their only segment.
        // For (0,0,0), (1,0,0), (1,0,1) the middle tangent is (0.71, 0, 0.71), which splits the
        // bend evenly.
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
                // A vertical stretch is parallel to up and gives no sideways direction. A proper
                // result has length 1, so 0.5 tells the two cases apart.
                Vector3 side = Vector3::Cross(Vector3::up(), t).normalized();
                if (side.sqrMagnitude() < 0.5f) side = Vector3::right();
                const float half = lr->WidthAt(s) * 0.5f;
                const Color c = lr->colorGradient.Evaluate(s);
                vertex(tubePoints_[i] - side * half, Vector3::up(), s, 0.0f, c);
                vertex(tubePoints_[i] + side * half, Vector3::up(), s, 1.0f, c);
            }
            // Two vertices a point and two triangles a segment: three points make 6 vertices and
            // 12 indices, the first segment using 0,1,2 and 1,3,2.
            uint32_t* di = GrowIndices(out.dynIndices, 6 * static_cast<size_t>(n - 1));
            for (int i = 0; i + 1 < n; ++i, di += 6) {
                const uint32_t a = it.firstVertex + 2 * i;
                di[0] = a, di[1] = a + 1, di[2] = a + 2, di[3] = a + 1, di[4] = a + 3, di[5] = a + 2;
            }
        } else {
            // A round tube: rings along the line with parallel-transported frames, rounded ends.
            constexpr int S = kTubeSides;
            static const RingTurns turns;
            // Any start direction will do for a round section; what matters is that later rings
            // carry it on without a jump.
            Vector3 normal = AnyPerpendicular(tangentAt(0));
            int rings = 0;
            // uv.x runs 0..1 along the line (so "_FillAmount" reveals a share of it), uv.y around it.
            auto ring = [&](Vector3 centre, Vector3 t, Vector3 nrm, float radius, float axial, float s,
                            Color c) {
                // axial: -1..1, how far the ring's normals lean along the tangent (end caps).
                const Vector3 b = Vector3::Cross(t, nrm);
                // Keeps the normal at unit length: with axial -0.5 the lean is 0.87, so the ring
                // sits half a radius behind its centre and 0.87 of a radius out.
                const float lean = std::sqrt(std::max(0.0f, 1.0f - axial * axial));
                for (int j = 0; j <= S; ++j) {
                    const Vector3 dir = nrm * turns.cos[j] + b * turns.sin[j];
                    const Vector3 nn = dir * lean + t * axial;
                    vertex(centre + nn * radius, nn, s, static_cast<float>(j) / S, c);
                }
                ++rings;
            };
            float along = 0.0f;
            const Color c0 = lr->colorGradient.Evaluate(0.0f);
            const float r0 = lr->WidthAt(0.0f) * 0.5f;
            const Vector3 t0 = tangentAt(0);
            // With three cap rings axial runs -1, -0.87, -0.5, from the pole outwards; the first
            // ring of the body follows with 0. All of them have s = 0, so the cap belongs to the
            // very start of the line.
            for (int k = 0; k < kCapRings; ++k) {
                const float phi = static_cast<float>(k) / kCapRings * kPi * 0.5f;  // 0 at the pole
                ring(tubePoints_[0], t0, normal, r0, -std::cos(phi), 0.0f, c0);
            }
            for (int i = 0; i < n; ++i) {
                if (i > 0) along += Vector3::Distance(tubePoints_[i - 1], tubePoints_[i]);
                const Vector3 t = tangentAt(i);
                // Takes the part along the new tangent out of the previous normal, so the frame
                // turns no more than the line does and the tube does not twist. If the line turns
                // straight along the old normal nothing is left, and a fresh perpendicular is
                // picked.
                Vector3 nn = normal - t * Vector3::Dot(normal, t);
                normal = nn.sqrMagnitude() > 1e-8f ? nn.normalized() : AnyPerpendicular(t);
                const float s = along / total;
                ring(tubePoints_[i], t, normal, lr->WidthAt(s) * 0.5f, 0.0f, s,
                     lr->colorGradient.Evaluate(s));
            }
            const Color c1 = lr->colorGradient.Evaluate(1.0f);
            const float r1 = lr->WidthAt(1.0f) * 0.5f;
            const Vector3 t1 = tangentAt(n - 1);
            // Counts down so that the rings go on from the body to the pole (0.5, 0.87, 1): the
            // triangles join each ring to the one added just before it.
            for (int k = kCapRings - 1; k >= 0; --k) {
                const float phi = static_cast<float>(k) / kCapRings * kPi * 0.5f;
                ring(tubePoints_[n - 1], t1, normal, r1, std::cos(phi), 1.0f, c1);
            }
            // There are n + 2 * kCapRings rings, so two points give 8 rings and 7 bands of S
            // quads. The count must match the loop below, which writes through the raw pointer.
            uint32_t* di = GrowIndices(out.dynIndices, 6 * static_cast<size_t>(S) * std::max(rings - 1, 0));
            for (int i = 0; i + 1 < rings; ++i)
                for (int j = 0; j < S; ++j, di += 6) {
                    // A ring holds S + 1 vertices, so a and b are neighbours on ring i, and c and
                    // d the same two on ring i + 1.
                    const uint32_t a = it.firstVertex + i * (S + 1) + j, b = a + 1, c = a + S + 1, d = c + 1;
                    di[0] = a, di[1] = b, di[2] = c, di[3] = b, di[4] = d, di[5] = c;
                }
        }
        // The counts come from how far the buffers grew since firstVertex and firstIndex were
        // taken, so no other geometry may be appended in between.
        it.vertexCount = static_cast<int>(out.dynVertices.size()) - it.firstVertex;
        it.indexCount = static_cast<int>(out.dynIndices.size()) - it.firstIndex;
    }
}

// Mesh particles become ordinary items, one per particle. The others are gathered from all systems
// in scratch arrays first and reach out.sprites only after one common sort, so that systems
// overlap correctly.
void DrawListBuilder::AddParticles(DrawList& out) {
    RenderRegistry& reg = Runtime::Current()->Service<RenderRegistry>();
    // These two run in step: entry i of spriteDepth_ belongs to sprite i, so every push must go to
    // both.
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
        // A renderer in mesh mode without a mesh, or with one that has no indices, falls back to
        // sprites.
        const bool meshes =
            r->renderMode == ParticleSystemRenderer::RenderMode::Mesh && r->mesh && !r->mesh->indices.empty();
        for (int i = 0; i < ps->particleCount(); ++i) {
            const Vector3 p = ps->particlePosition(i);
            const Color c = ps->particleColor(i) * tint;
            const float size = ps->particleSize(i);
            if (meshes) {
                // Each piece tumbles at its own rate.
                const float age = ps->particleAge(i);
                // Worked out from index and age alone, so no spin has to be stored: particle 2 at
                // age 0.5 gets 94 + 110 = 204, 182 + 75 = 257 and 26 degrees.
                const Quaternion q =
                    Quaternion::Euler(i * 47.0f + age * 220.0f, i * 91.0f + age * 150.0f, i * 13.0f);
                Item& it = items_.emplace_back();
                FillInstance(it.instance, Matrix4x4::TRS(p, q, Vector3{size, size, size}), m, true, 0.0f);
                // FillInstance wrote only the material's base colour; this replaces it with the
                // particle's colour, which already has that tint in it.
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
            // Only sprites are dropped at or behind the camera plane; mesh particles above are
            // kept whatever their depth.
            if (depth <= 0.0f) continue;
            spriteScratch_.push_back({{p.x, p.y, p.z}, size, {c.r, c.g, c.b, c.a}});
            spriteDepth_.push_back(depth);
        }
    }
    // Back to front, so soft edges blend over what lies behind them.
    spriteOrder_.resize(spriteScratch_.size());
    // Sorts indices rather than sprites, so the depths can stay in their own array and each sprite
    // is copied once, at the end.
    for (uint32_t i = 0; i < spriteOrder_.size(); ++i) spriteOrder_[i] = i;
    std::sort(spriteOrder_.begin(), spriteOrder_.end(),
              [&](uint32_t a, uint32_t b) { return spriteDepth_[a] > spriteDepth_[b]; });
    for (uint32_t i : spriteOrder_) out.sprites.push_back(spriteScratch_[i]);
}

}  // namespace pulpline::gl
