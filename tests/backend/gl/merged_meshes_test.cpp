// The merged small meshes are kept from frame to frame and redone only where something changed: after
// any change the kept buffers must hold exactly what a builder starting afresh writes, and a frame in
// which nothing changed must leave them (and their version, so the renderer uploads nothing) alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/gl/draw_list.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "support/recorder.h"

namespace pulpline::gl::test {
namespace {

// Runs one scene of small meshes through two builders and compares what they merge. One builder
// and its list live through the whole test, while the other pair is made anew for each comparison.
// Build steps the runtime and then fills the kept list; Fresh does not step, so it has to follow
// Build for both to see the same frame. MergedDraws brings either list into a form that Same can
// compare.
class MergedMeshes : public pulpline::test::RuntimeTest {
  protected:
    void SetUp() override {
        GameObject* cam = GameObject::Create("Camera");
        cam->set_tag("MainCamera");
        cam->transform()->SetPosition({0, 8, -10});
        cam->transform()->LookAt({0, 0, 0});
        cam->AddComponent<Camera>();
        for (int i = 0; i < 6; ++i) parts_.push_back(AddPart(i));
    }

    MeshRenderer* AddPart(int i) {
        GameObject* g = GameObject::Create("Part" + std::to_string(i));
        g->transform()->SetPosition({-3.0f + 1.2f * i, 0.5f, 0.4f * i});
        g->transform()->SetEulerAngles({0, 25.0f * i, 0});
        auto* r = g->AddComponent<MeshRenderer>();
        // Odd parts are spheres and even ones boxes, so neighbours in the merged buffers differ in
        // shape as well as in place and colour.
        r->mesh = i % 2 ? Mesh::Sphere(0.4f, 10, 6) : Mesh::Box({0.5f, 0.3f, 0.6f});
        r->sharedMaterial = Material::Create("Part", Color{0.2f * i, 0.5f, 1.0f - 0.1f * i, 1});
        return r;
    }

    // The merged draws as they read: each one's vertices and its indices counted from its first vertex.
    struct Merged {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
    };
    static std::vector<Merged> MergedDraws(const DrawList& list) {
        std::vector<Merged> out;
        for (const MeshBatch& b : list.batches) {
            if (!b.fromMerged) continue;
            Merged& m = out.emplace_back();
            // firstVertex counts whole vertices, so it is added before the cast; the length is
            // then converted from vertices to floats.
            const auto* v = reinterpret_cast<const float*>(list.mergedVertices.data() + b.firstVertex);
            m.vertices.assign(v, v + b.vertexCount * sizeof(DynVertex) / sizeof(float));
            // Stored indices count from the start of the whole buffer. A draw whose firstVertex is
            // 24 and whose indices are 24, 25, 26 reads as 0, 1, 2, so where a draw lies in the
            // buffer does not affect the comparison.
            for (int i = 0; i < b.indexCount; ++i)
                m.indices.push_back(list.mergedIndices[b.firstIndex + i] -
                                    static_cast<uint32_t>(b.firstVertex));
        }
        return out;
    }
    // Compares bit for bit, without tolerance, and in draw order. The sizes are checked first, so
    // memcmp does not read past the shorter array.
    static bool Same(const std::vector<Merged>& a, const std::vector<Merged>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].indices != b[i].indices || a[i].vertices.size() != b[i].vertices.size() ||
                std::memcmp(a[i].vertices.data(), b[i].vertices.data(),
                            a[i].vertices.size() * sizeof(float)) != 0)
                return false;
        return true;
    }

    void Build() {
        Step();
        kept_.Build(rt, 320, 240, nullptr, keptList_);
    }
    std::vector<Merged> Fresh() {
        DrawListBuilder fresh;
        DrawList list;
        fresh.Build(rt, 320, 240, nullptr, list);
        return MergedDraws(list);
    }

    std::vector<MeshRenderer*> parts_;
    DrawListBuilder kept_;
    DrawList keptList_;
};

TEST_F(MergedMeshes, KeptBuffersMatchAFreshBuildAfterEveryChange) {
    // The changes add up: each step starts from the scene the one before it left, so their order
    // matters.
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"the first frame", [] {}},
        {"nothing", [] {}},
        {"one part moved",
         [&] {
             parts_[1]->transform()->Translate({0.3f, 0, 0});
         }},
        {"a parent moved under a part",
         [&] {
             // Only the parent is rotated afterwards, so part 2 moves without a call on its own
             // transform.
             parts_[2]->transform()->SetParent(parts_[4]->transform(), true);
             parts_[4]->transform()->Rotate({0, 40, 0});
         }},
        {"one part recoloured", [&] { parts_[3]->sharedMaterial->SetColor("_BaseColor", Color::red()); }},
        {"one part's mesh edited",
         [&] {
             // The vertices are edited in place, so the renderer still points to the same mesh
             // with the same vertex count; MarkChanged comes after the edit.
             for (Vector3& v : parts_[5]->mesh->vertices) v = v * 1.5f;
             parts_[5]->mesh->MarkChanged();
         }},
        {"one part switched off", [&] { parts_[0]->gameObject()->SetActive(false); }},
        {"one part added", [&] { parts_.push_back(AddPart(6)); }},
        {"one part's mesh swapped",
         [&] {
             parts_[1]->mesh = Mesh::Box({0.2f, 0.2f, 0.2f});
         }},
        {"one part on", [&] { parts_[0]->gameObject()->SetActive(true); }},
        {"all but one off",
         [&] {
             // Starts at 1 because part 0, switched on again in the step before, is the one that
             // stays.
             for (size_t i = 1; i < parts_.size(); ++i) parts_[i]->gameObject()->SetActive(false);
         }},
        {"all on again",
         [&] {
             for (MeshRenderer* r : parts_) r->gameObject()->SetActive(true);
         }},
    };
    for (const auto& step : steps) {
        step.change();
        Build();
        const std::vector<Merged> kept = MergedDraws(keptList_);
        EXPECT_TRUE(Same(kept, Fresh())) << "after " << step.name;
        // Two empty results would also compare equal, so each step must yield merged draws, except
        // the one that leaves a single part.
        if (std::string(step.name) != "all but one off") {
            EXPECT_FALSE(kept.empty()) << "after " << step.name;
        }
    }
}

TEST_F(MergedMeshes, AFrameWithNothingChangedKeepsTheVersionAndOneWithAMoveDoesNot) {
    Build();
    const uint64_t first = keptList_.mergedVersion;
    // Without merged draws, an unchanged version would prove nothing.
    ASSERT_FALSE(MergedDraws(keptList_).empty());
    Build();
    Build();
    EXPECT_EQ(keptList_.mergedVersion, first);
    parts_[3]->transform()->Translate({0, 0, 0.5f});
    Build();
    EXPECT_NE(keptList_.mergedVersion, first);
    // Another list from the same builder is written whole and gets its own version.
    DrawList other;
    kept_.Build(rt, 320, 240, nullptr, other);
    EXPECT_TRUE(Same(MergedDraws(other), Fresh()));
    // Both lists show the same scene here, so equal contents alone do not give equal versions.
    EXPECT_NE(other.mergedVersion, keptList_.mergedVersion);
}

}  // namespace
}  // namespace pulpline::gl::test
