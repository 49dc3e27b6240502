// Batching must not change the picture: small meshes that each stand alone are merged into one draw in
// world space, and must look exactly as the same objects drawn as instances of one shared mesh — placed,
// turned, stretched, coloured, lit and shadowed alike.
#include <memory>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

class BatchingPixels : public GlSceneTest {
  protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        if (IsSkipped()) return;
        GameObject* cam = GameObject::Create("Camera");
        cam->set_tag("MainCamera");
        cam->transform()->SetPosition({0, 6, -8});
        cam->transform()->LookAt({0, 0, 0});
        cam->AddComponent<Camera>()->backgroundColor = Color::black();
        rt.Service<RenderSettings>().fog = false;
        GameObject* light = GameObject::Create("Light");
        light->transform()->SetEulerAngles({50, -30, 0});
        light->AddComponent<Light>()->shadowStrength = 0.8f;
        GameObject* floor = GameObject::Create("Floor");
        auto* r = floor->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Plane(20, 20);
        r->sharedMaterial = Material::Create("Floor", Color::white());
        r->castShadows = false;
    }

    // Four lit balls, each turned, stretched and coloured its own way; `shared` gives them one mesh.
    std::vector<MeshRenderer*> AddBalls(bool shared) {
        const Color colors[] = {Color::red(), Color::green(), Color::blue(), Color{1, 1, 0, 1}};
        auto mesh = Ball();
        std::vector<MeshRenderer*> balls;
        for (int i = 0; i < 4; ++i) {
            GameObject* g = GameObject::Create("Ball");
            g->transform()->SetPosition({-3.0f + 2.0f * i, 0.6f, 0.3f * i});
            g->transform()->SetEulerAngles({10.0f * i, 35.0f * i, -15.0f * i});
            g->transform()->SetLocalScale({0.7f + 0.4f * i, 1.6f - 0.3f * i, 0.8f});
            auto* r = g->AddComponent<MeshRenderer>();
            r->mesh = shared ? mesh : Ball();
            r->sharedMaterial = Material::Create("Ball", colors[i]);
            r->sharedMaterial->SetFloat("_Smoothness", 0.5f);
            balls.push_back(r);
        }
        return balls;
    }
    // Small enough to merge; stretched, its slanted normals show whether they were turned right.
    static std::shared_ptr<Mesh> Ball() { return Mesh::Sphere(0.6f, 16, 10); }
    // Batches drawing the balls (all but the floor's).
    std::vector<MeshBatch> BallBatches() const {
        std::vector<MeshBatch> out;
        for (const MeshBatch& b : list_.batches)
            if (b.castShadows) out.push_back(b);
        return out;
    }
    std::vector<uint8_t> Picture() {
        Render(200, 150);
        return pixels_;
    }
    // The largest per-pixel difference (sum over r, g, b) between two pictures.
    static int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int worst = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            worst = std::max(
                worst, std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]));
        return worst;
    }
};

TEST_F(BatchingPixels, MergedOneOffMeshesLookLikeInstancesOfOneMesh) {
    std::vector<MeshRenderer*> balls = AddBalls(true);
    const std::vector<uint8_t> instanced = Picture();
    std::vector<MeshBatch> batches = BallBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_NE(batches[0].mesh, nullptr) << "a well-shared mesh stays instanced";
    EXPECT_EQ(batches[0].instanceCount, 4);
    int lit = 0;
    for (size_t i = 0; i < instanced.size(); i += 4) lit += instanced[i] + instanced[i + 1] > 60;
    EXPECT_GT(lit, 1000) << "the balls and floor are in view";

    for (MeshRenderer* r : balls) r->mesh = Ball();
    const std::vector<uint8_t> merged = Picture();
    batches = BallBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].mesh, nullptr) << "one-off meshes share one draw";
    EXPECT_EQ(batches[0].vertexCount, 4 * balls[0]->mesh->vertexCount());
    EXPECT_LE(LargestDifference(instanced, merged), 6);

    // A ball whose material differs in more than colour keeps its own draw, and still looks the same.
    balls[2]->sharedMaterial->SetFloat("_Smoothness", 0.9f);
    const std::vector<uint8_t> apart = Picture();
    EXPECT_EQ(BallBatches().size(), 2u);
    for (MeshRenderer* r : balls) r->mesh = balls[0]->mesh;
    EXPECT_LE(LargestDifference(Picture(), apart), 6);
}

}  // namespace
}  // namespace pulpline::gl::test
