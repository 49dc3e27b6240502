// Material: float properties by name and by id (reveals, fills), texture offsets by id (scrolling), and a
// renderer's own instance keeping them apart from the shared material.
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "tests/support/recorder.h"

namespace pulpline {
namespace {

TEST(MaterialTest, FloatPropertiesByNameBuiltInOrNot) {
    Material m("Arrow");
    EXPECT_FLOAT_EQ(m.GetFloat("_FillAmount"), 1.0f);  // drawn whole until told otherwise
    EXPECT_FLOAT_EQ(m.GetFloat("_Reveal"), 0.0f);      // unknown: 0
    EXPECT_FALSE(m.HasProperty("_Reveal"));

    m.SetFloat("_FillAmount", 0.25f);
    m.SetFloat("_Reveal", 3.0f);
    m.SetFloat("_Reveal", 4.0f);  // overwritten, not added twice
    EXPECT_FLOAT_EQ(m.GetFloat("_FillAmount"), 0.25f);
    EXPECT_FLOAT_EQ(m.fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Reveal"), 4.0f);
    EXPECT_TRUE(m.HasProperty("_Reveal"));

    EXPECT_FLOAT_EQ(m.tubeShading(), 0.0f);  // the ordinary look until a cord asks for its own
    EXPECT_TRUE(m.HasProperty("_TubeShading"));
    m.SetFloat("_TubeShading", 1.0f);
    EXPECT_FLOAT_EQ(m.tubeShading(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_TubeShading"), 1.0f);
}

TEST(MaterialTest, PropertyIdsAreStableAndActAsTheirNames) {
    const int baseMap = Material::PropertyToID("_BaseMap");
    const int reveal = Material::PropertyToID("_RevealById");
    EXPECT_GE(baseMap, 0);
    EXPECT_NE(baseMap, reveal);
    EXPECT_EQ(Material::PropertyToID("_BaseMap"), baseMap);
    EXPECT_EQ(Material::PropertyToID(std::string("_Reveal") + "ById"), reveal);

    Material m;
    m.SetTextureOffset(baseMap, {0.3f, -0.4f});
    EXPECT_EQ(m.baseMapOffset(), (Vector2{0.3f, -0.4f}));
    EXPECT_EQ(m.GetTextureOffset("_BaseMap"), (Vector2{0.3f, -0.4f}));
    EXPECT_EQ(m.GetTextureOffset(baseMap), (Vector2{0.3f, -0.4f}));
    m.SetFloat(reveal, 5.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_RevealById"), 5.0f);
    EXPECT_FLOAT_EQ(m.GetFloat(reveal), 5.0f);
    m.SetFloat(Material::PropertyToID("_FillAmount"), 0.5f);
    EXPECT_FLOAT_EQ(m.fillAmount(), 0.5f);

    // Ids never handed out: writes ignored, reads give the unknown-name defaults.
    for (int bad : {-1, 1 << 30}) {
        m.SetFloat(bad, 9.0f);
        m.SetTextureOffset(bad, {9.0f, 9.0f});
        EXPECT_FLOAT_EQ(m.GetFloat(bad), 0.0f);
        EXPECT_EQ(m.GetTextureOffset(bad), Vector2{});
    }
    EXPECT_EQ(m.baseMapOffset(), (Vector2{0.3f, -0.4f}));
}

class MaterialInstanceTest : public test::RuntimeTest {};

// Two arrows sharing one material are revealed separately through their own instances.
TEST_F(MaterialInstanceTest, OwnInstancesKeepFloatsApartFromTheSharedMaterial) {
    auto shared = Material::Create("ArrowShared");
    shared->SetFloat("_FillAmount", 0.0f);
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->sharedMaterial = b->sharedMaterial = shared;

    a->material()->SetFloat("_FillAmount", 0.75f);
    EXPECT_FLOAT_EQ(a->material()->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(shared->fillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(b->sharedMaterial->fillAmount(), 0.0f);
    EXPECT_EQ(a->material(), a->material());  // one instance, made once
}

}  // namespace
}  // namespace pulpline
