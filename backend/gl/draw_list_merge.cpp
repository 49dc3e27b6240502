// The draw-list builder's merging of small meshes: which renderers share a merged draw, and the merged
// buffers kept from frame to frame, each piece redone only when its mesh, pose or colour changed.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/gl/draw_list.h"
#include "backend/gl/draw_list_internal.h"
#include "engine/render/mesh.h"

namespace pulpline::gl {

using namespace draw_detail;

namespace {

// No two merged contents share a version, whichever builder wrote them.
uint64_t NextMergedVersion() {
    static uint64_t last = 0;
    return ++last;
}

}  // namespace

namespace draw_detail {

void WriteWorldVertices(const Mesh& mesh, const Instance& in, DynVertex* dst) {
    // Normals through the inverse transpose, as the lit shader turns them; it also normalises them.
    float a[16];
    std::memcpy(a, in.model, sizeof(a));
    const Vector3 c0{a[0], a[1], a[2]}, c1{a[4], a[5], a[6]}, c2{a[8], a[9], a[10]};
    Vector3 n0 = Vector3::Cross(c1, c2), n1 = Vector3::Cross(c2, c0), n2 = Vector3::Cross(c0, c1);
    const float det = Vector3::Dot(c0, n0);
    if (std::fabs(det) > 1e-12f) {
        n0 = n0 / det, n1 = n1 / det, n2 = n2 / det;
    } else {  // squashed flat: the plain matrix
        n0 = c0, n1 = c1, n2 = c2;
    }
    DynVertex vertex{};
    std::memcpy(vertex.color, in.color, sizeof(vertex.color));
    const size_t vertexCount = mesh.vertices.size();
    const size_t normals = mesh.normals.size(), uvs = mesh.uv.size();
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
}

void AppendIndices(const Mesh& mesh, uint32_t shift, std::vector<uint32_t>& indices) {
    const std::vector<uint32_t>& idx = mesh.indices;
    const size_t first = indices.size();
    indices.resize(first + idx.size());
    uint32_t* di = indices.data() + first;
    const uint32_t n = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        if (idx[t] < n && idx[t + 1] < n && idx[t + 2] < n) {
            di[0] = shift + idx[t], di[1] = shift + idx[t + 1], di[2] = shift + idx[t + 2];
            di += 3;
        }
    indices.resize(static_cast<size_t>(di - indices.data()));
}

}  // namespace draw_detail

void DrawListBuilder::MergeKey::Fill(const Item& it, uint32_t index) {
    item = index;
    mesh = it.mesh ? it.mesh->id() : 0;
    state = static_cast<int>(it.texture) * 4 + (it.doubleSided ? 2 : 0) + (it.castShadows ? 1 : 0);
    const Instance& in = it.instance;
    float* l = look;
    std::memset(l, 0, sizeof(look));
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

bool DrawListBuilder::KeepPiece(size_t index, const Item& it, DrawList& out) {
    const Mesh& mesh = *it.mesh;
    if (index < pieces_.size() && pieces_[index].mesh == mesh.id() &&
        pieces_[index].meshVersion == mesh.version()) {
        MergedPiece& p = pieces_[index];
        if (p.SamePose(it.instance)) return false;
        WriteWorldVertices(mesh, it.instance, out.mergedVertices.data() + p.firstVertex);
        std::memcpy(p.model, it.instance.model, sizeof(p.model));
        std::memcpy(p.color, it.instance.color, sizeof(p.color));
        return true;
    }
    DropPiecesFrom(index, out);
    MergedPiece& p = pieces_.emplace_back();
    p.mesh = mesh.id();
    p.meshVersion = mesh.version();
    std::memcpy(p.model, it.instance.model, sizeof(p.model));
    std::memcpy(p.color, it.instance.color, sizeof(p.color));
    p.firstVertex = static_cast<uint32_t>(out.mergedVertices.size());
    p.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    out.mergedVertices.resize(p.firstVertex + p.vertexCount);
    WriteWorldVertices(mesh, it.instance, out.mergedVertices.data() + p.firstVertex);
    p.firstIndex = static_cast<uint32_t>(out.mergedIndices.size());
    AppendIndices(mesh, p.firstVertex, out.mergedIndices);
    p.indexCount = static_cast<uint32_t>(out.mergedIndices.size()) - p.firstIndex;
    return true;
}

void DrawListBuilder::DropPiecesFrom(size_t index, DrawList& out) {
    if (index >= pieces_.size()) return;
    out.mergedVertices.resize(pieces_[index].firstVertex);
    out.mergedIndices.resize(pieces_[index].firstIndex);
    pieces_.resize(index);
}

void DrawListBuilder::MergeSmallMeshes(DrawList& out) {
    // Small opaque meshes that few renderers share (a fruit's stem and leaves, an obstacle's bolts) would
    // each cost a draw, and one more in the shadow pass. Copied into the merged buffers in world space
    // they share one draw per look; well-shared meshes stay instanced.
    mergeKeys_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.pass != Pass::Opaque || !it.mesh || it.blendShape ||
            it.mesh->vertexCount() > kMergeVertexLimit)
            continue;
        mergeKeys_.emplace_back().Fill(it, i);
    }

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

    // The buffers hold last frame's pieces: each one still in its place with the same mesh is redone
    // only if it moved or recoloured; from the first that differs on, the rest is written anew.
    if (mergedInto_ != &out || out.mergedVersion != mergedVersion_) {
        pieces_.clear();
        out.mergedVertices.clear();
        out.mergedIndices.clear();
        mergedVersion_ = 0;  // whatever happens below, the list gets a new version
    }
    bool changed = mergedVersion_ == 0;
    size_t piece = 0;
    for (size_t group = 0; group < mergeKeys_.size();) {
        size_t end = group + 1;
        while (end < mergeKeys_.size() && mergeKeys_[end].SameLook(mergeKeys_[group])) ++end;
        if (end - group < 2) {
            group = end;
            continue;
        }
        Item merged = items_[mergeKeys_[group].item];
        merged.mesh = nullptr;
        merged.fromMerged = true;
        std::memcpy(merged.instance.model, Matrix4x4::identity().m, sizeof(merged.instance.model));
        Put4(merged.instance.color, 1, 1, 1, 1);
        merged.instance.misc[1] = 0.0f;
        const size_t firstPiece = piece;
        for (size_t g = group; g < end; ++g, ++piece) {
            Item& it = items_[mergeKeys_[g].item];
            it.merged = true;
            changed |= KeepPiece(piece, it, out);
        }
        merged.firstVertex = static_cast<int>(pieces_[firstPiece].firstVertex);
        merged.firstIndex = static_cast<int>(pieces_[firstPiece].firstIndex);
        const MergedPiece& last = pieces_[piece - 1];
        merged.vertexCount = static_cast<int>(last.firstVertex + last.vertexCount) - merged.firstVertex;
        merged.indexCount = static_cast<int>(last.firstIndex + last.indexCount) - merged.firstIndex;
        items_.push_back(merged);
        group = end;
    }
    if (piece < pieces_.size()) {
        DropPiecesFrom(piece, out);
        changed = true;
    }
    if (changed) {
        mergedVersion_ = NextMergedVersion();
        out.mergedVersion = mergedVersion_;
        mergedInto_ = &out;
    }
}

void DrawListBuilder::CollectMergedShadows(DrawList& out) {
    // The shadow pass needs only positions, and every merged draw's instance is the identity: ranges
    // that follow on in the index buffer are one draw there.
    shadowScratch_.clear();
    for (const MeshBatch& b : out.batches)
        if (b.fromMerged && b.castShadows && b.indexCount > 0) {
            shadowScratch_.push_back({b.firstIndex, b.indexCount});
            out.mergedShadowInstance = b.firstInstance;
        }
    std::sort(shadowScratch_.begin(), shadowScratch_.end(),
              [](const IndexRange& a, const IndexRange& b) { return a.first < b.first; });
    for (const IndexRange& r : shadowScratch_) {
        IndexRange* last = out.mergedShadowRanges.empty() ? nullptr : &out.mergedShadowRanges.back();
        if (last && last->first + last->count == r.first)
            last->count += r.count;
        else
            out.mergedShadowRanges.push_back(r);
    }
}

}  // namespace pulpline::gl
