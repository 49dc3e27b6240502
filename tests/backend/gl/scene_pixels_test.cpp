// What the renderer draws of the 3D scene, checked on pixels: objects appear where the camera sees them
// (x right, y up, z forward), materials and their sharing, blend shapes, shadows, the rope's roundness,
// decals, particles and emission.
#include <memory>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/backend/gl/gl_fixture.h"

namespace pulpline::gl::test {
namespace {

// What unlit materials coloured red, green, blue and yellow read back as: each channel at full
// strength or at zero.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// The tests share one rhythm: build a small scene with these helpers, call Render(), then read
// pixels with Seen() or At(). Both read the last picture taken, so a change to the scene shows
// only after another Render().
class ScenePixels : public GlSceneTest {
  protected:
    // The tag is what lets tests that drop the returned pointer reach this camera through
    // Camera::main(). Black background and no fog leave an undrawn pixel at zero, which many tests
    // take as proof that nothing is there.
    Camera* AddCamera(Vector3 position, Vector3 target, float fov = 60.0f) {
        GameObject* g = GameObject::Create("Camera");
        g->set_tag("MainCamera");
        g->transform()->SetPosition(position);
        g->transform()->LookAt(target);
        Camera* c = g->AddComponent<Camera>();
        c->fieldOfView = fov;
        c->backgroundColor = Color::black();
        rt.Service<RenderSettings>().fog = false;
        return c;
    }
    // Angles are in degrees: {90, 0, 0} shines straight down, {50, 0, 0} down and towards +z.
    // Tests that add no light rely on unlit materials or emission.
    Light* AddLight(Vector3 euler, float intensity = 1.0f) {
        GameObject* g = GameObject::Create("Light");
        g->transform()->SetEulerAngles(euler);
        Light* l = g->AddComponent<Light>();
        l->intensity = intensity;
        return l;
    }
    // An unlit box: its pixels are exactly its colour.
    MeshRenderer* AddBox(Vector3 position, Color color, Vector3 size = Vector3::one(), bool unlit = true) {
        GameObject* g = GameObject::Create("Box");
        g->transform()->SetPosition(position);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Box(size);
        // A new material for each box, so recolouring one box cannot touch another unless a test
        // shares a material on purpose.
        r->sharedMaterial = Material::Create("Box", color);
        r->sharedMaterial->unlit = unlit;
        return r;
    }
    // The floor lies at y = 0 and is left lit so that light and shadow show on it. It casts no
    // shadow itself, so any shadow found on it comes from the object under test.
    MeshRenderer* AddFloor(Color color) {
        GameObject* g = GameObject::Create("Floor");
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Plane(20, 20);
        r->sharedMaterial = Material::Create("Floor", color);
        r->castShadows = false;
        return r;
    }
    // The pixel a world point lands on, by the engine's own projection.
    Rgb Seen(const Camera& cam, Vector3 world) {
        // The projection counts pixels from the bottom-left as At() does, and the cast picks the
        // pixel containing the point. At() does no bounds check, so choose points inside the view.
        // The point is not tested for being hidden: whatever is drawn in front of it is what gets
        // read.
        const Vector3 s = cam.WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // The tolerance is the sum of the three channel differences, not a limit for each one: (240,
    // 5, 4) against pure red gives 15 + 5 + 4 = 24 and just passes.
    void ExpectNear(Rgb actual, Rgb expected, int tolerance = 24) {
        EXPECT_LE(Distance(actual, expected), tolerance)
            << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want (" << expected.r
            << ", " << expected.g << ", " << expected.b << ")";
    }
};

struct PlacementCase {
    const char* what;
    Vector3 position;
    int side;  // -1 left of centre, 0 centre, +1 right; same for `updown` with below/above
    int updown;
};

// One box is moved from place to place, so each case also shows that the previous position has
// been left.
TEST_F(ScenePixels, AnObjectAppearsWhereTheCameraSeesIt) {
    // Camera on -z looking along +z: world +x is to the right on screen, +y is up.
    const PlacementCase cases[] = {
        {"centre", {0, 0, 0}, 0, 0}, {"right", {3, 0, 0}, 1, 0},   {"left", {-3, 0, 0}, -1, 0},
        {"above", {0, 3, 0}, 0, 1},  {"below", {0, -3, 0}, 0, -1},
    };
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* box = AddBox({0, 0, 0}, Color::red());
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        box->transform()->SetPosition(c.position);
        Render();
        const Vector3 s = cam->WorldToScreenPoint(c.position);
        ExpectNear(At(static_cast<int>(s.x), static_cast<int>(s.y)), kRed);
        // A zero side is not compared: the point then lies on the middle line itself, where
        // rounding could tip the result either way.
        if (c.side) {
            EXPECT_EQ(s.x > width_ / 2, c.side > 0);
        }
        if (c.updown) {
            EXPECT_EQ(s.y > height_ / 2, c.updown > 0);
        }
        // The mirror image of the spot stays empty.
        if (c.side || c.updown)
            ExpectNear(At(width_ - 1 - static_cast<int>(s.x), height_ - 1 - static_cast<int>(s.y)),
                       {0, 0, 0});
    }
}

TEST_F(ScenePixels, NothingBehindTheCameraIsDrawn) {
    AddCamera({0, 0, -10}, {0, 0, 0});
    // The camera stands at z = -10 and looks towards +z, so this box is centred 10 units behind
    // it, on its axis. Projected without regard to depth sign, it would land in the middle of the
    // picture.
    AddBox({0, 0, -20}, Color::red(), {4, 4, 4});
    Render();
    // A 7-pixel grid gives 23 x 35 = 805 samples in the 160 x 240 frame, far finer than a box this
    // large would appear.
    for (int y = 0; y < height_; y += 7)
        for (int x = 0; x < width_; x += 7) ASSERT_EQ(Brightness(At(x, y)), 0) << x << ", " << y;
}

TEST_F(ScenePixels, ASharedMaterialRecoloursEveryoneAndAnOwnCopyOnlyItsRenderer) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* a = AddBox({-2, 0, 0}, Color::red());
    MeshRenderer* b = AddBox({2, 0, 0}, Color::red());
    auto shared = Material::Create("Shared", Color::green());
    shared->unlit = true;
    // Both renderers now point at one material, and the red ones made by AddBox() are no longer
    // used by them.
    a->sharedMaterial = b->sharedMaterial = shared;
    Render();
    ExpectNear(Seen(*cam, {-2, 0, 0}), kGreen);
    ExpectNear(Seen(*cam, {2, 0, 0}), kGreen);

    // material() gives this renderer its own copy, so the new colour must not reach the box that
    // still uses the shared one.
    b->material()->set_color(Color::blue());
    Render();
    ExpectNear(Seen(*cam, {-2, 0, 0}), kGreen);
    ExpectNear(Seen(*cam, {2, 0, 0}), kBlue);

    // Setting the colour by property name must have the same effect as set_color(). Only the first
    // box follows, since the second left the shared material when it took its copy.
    shared->SetColor("_BaseColor", Color{1, 1, 0, 1});
    Render();
    ExpectNear(Seen(*cam, {-2, 0, 0}), kYellow);
    ExpectNear(Seen(*cam, {2, 0, 0}), kBlue);
}

TEST_F(ScenePixels, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* box = AddBox({0, 0, 0}, Color::red());
    // Each switch is tested alone: the renderer is enabled again before the object is made
    // inactive. The last render, with both on, shows that the black pixels came from the switches
    // and not from a misplaced box.
    box->set_enabled(false);
    Render();
    ExpectNear(Seen(*cam, {0, 0, 0}), {0, 0, 0});
    box->set_enabled(true);
    box->gameObject()->SetActive(false);
    Render();
    ExpectNear(Seen(*cam, {0, 0, 0}), {0, 0, 0});
    box->gameObject()->SetActive(true);
    Render();
    ExpectNear(Seen(*cam, {0, 0, 0}), kRed);
}

TEST_F(ScenePixels, BlendShapeWeightsDeformTheMesh) {
    Camera* cam = AddCamera({0, 0, -4}, {0, 0, 0});
    auto mesh = Mesh::Sphere(0.5f, 32, 20);
    // A shape is given as a function from a vertex position to its place at full weight. This one
    // brings the top of the sphere from y = 0.5 down to 0.15; the next does the same to its sides
    // along x.
    mesh->AddBlendShape("Squeeze", [](Vector3 p, Vector3) { return Vector3{p.x, p.y * 0.3f, p.z}; });
    mesh->AddBlendShape("Stretch", [](Vector3 p, Vector3) { return Vector3{p.x * 0.3f, p.y, p.z}; });
    GameObject* g = GameObject::Create("Fruit");
    auto* r = g->AddComponent<SkinnedMeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = Material::Create("Fruit", Color::red());
    r->sharedMaterial->unlit = true;
    // Both points lie just inside the sphere's front: the square root of 0.38² + 0.3² is about
    // 0.48, against a radius of 0.5. Once the matching axis shrinks to 0.15, the view through the
    // point misses the mesh and reads black.
    const Vector3 top{0, 0.38f, -0.3f}, side{0.38f, 0, -0.3f};

    Render();
    ExpectNear(Seen(*cam, top), kRed);
    ExpectNear(Seen(*cam, side), kRed);
    r->SetBlendShapeWeight(0, 100);  // shape 0 on the GPU
    Render();
    ExpectNear(Seen(*cam, top), {0, 0, 0});
    ExpectNear(Seen(*cam, side), kRed);
    // The first shape has to go back to zero, or the top would stay flattened and the check on it
    // below would fail.
    r->SetBlendShapeWeight(0, 0);
    r->SetBlendShapeWeight(1, 100);  // other shapes are blended on the CPU
    Render();
    ExpectNear(Seen(*cam, top), kRed);
    ExpectNear(Seen(*cam, side), {0, 0, 0});
}

TEST_F(ScenePixels, AnObjectShadowsTheFloorOnTheLightsFarSide) {
    // Light travelling down and towards +z: the shadow falls on the +z side of the box.
    AddCamera({0, 12, -0.01f}, {0, 0, 0}, 50.0f);
    Light* light = AddLight({50, 0, 0});
    light->shadowStrength = 0.8f;
    MeshRenderer* floor = AddFloor(Color::white());
    // Two units high and centred at y = 1, so it stands on the floor. It is lit, unlike the
    // default box.
    MeshRenderer* box = AddBox({0, 1, 0}, Color::red(), {1, 2, 1}, false);
    const Camera* cam = Camera::main();
    auto floorBrightness = [&](Vector3 p) { return Brightness(Seen(*cam, p)); };

    Render();
    // At 50 degrees the 2-unit box throws a shadow 2 / tan 50° = 1.7 units past its back face at z
    // = 0.5, to about z = 2.2, so 1.3 is inside it. Seen from a height of 12, the box hides the
    // floor only to about z = 0.6. The other point is on the side the light comes from.
    const int shaded = floorBrightness({0, 0, 1.3f}), open = floorBrightness({0, 0, -1.6f});
    EXPECT_LT(shaded, open - 60) << "shadow " << shaded << " vs open floor " << open;

    // Without a caster the same spot must be about as bright as the open floor measured in the
    // first render.
    box->castShadows = false;
    Render();
    EXPECT_GT(floorBrightness({0, 0, 1.3f}), open - 15);

    // Casting is restored first, so that only the floor's refusal to receive can explain the
    // missing shadow.
    box->castShadows = true;
    floor->receiveShadows = false;
    Render();
    EXPECT_GT(floorBrightness({0, 0, 1.3f}), open - 15);
}

TEST_F(ScenePixels, TheRopeIsShadedAsARoundTubeNotAFlatBand) {
    // Seen from above with the light from above: a tube is brightest along its middle.
    AddCamera({0, 6, -0.01f}, {0, 0, 0}, 40.0f);
    AddLight({90, 0, 0});
    // Builds one rope, renders it and returns how much brighter its middle is than its edge. The
    // rope is destroyed before returning, so the second call does not draw over the first one's
    // rope.
    auto contrast = [&](bool flat) {
        GameObject* g = GameObject::Create("Rope");
        auto* line = g->AddComponent<LineRenderer>();
        line->startWidth = line->endWidth = 0.8f;
        line->flat = flat;
        line->castShadows = false;
        line->sharedMaterial = Material::Create("Rope", Color::Rgb(60, 140, 255));
        // No gloss, so a highlight along the middle cannot add to the difference being measured.
        line->sharedMaterial->SetFloat("_Smoothness", 0.0f);
        line->SetPositions(std::vector<Vector3>{{-3, 0.5f, 0}, {0, 0.5f, 0}, {3, 0.5f, 0}});
        Render();
        const Camera* cam = Camera::main();
        // The rope is 0.8 wide and centred at y = 0.5, so its top is at 0.9. The edge sample, 0.33
        // out, stays within the half width of 0.4. On a tube the surface there is tilted, with
        // about 0.57 of the direct light that the middle gets; a flat band faces the light equally
        // at both.
        const int middle = Brightness(Seen(*cam, {0, 0.9f, 0}));
        const int edge = Brightness(Seen(*cam, {0, 0.9f, 0.33f}));
        // Needed for the contrast to mean anything: a sample that missed the rope would read black
        // and make even a flat band look round.
        EXPECT_GT(edge, 60) << "the edge of the line is drawn";
        DestroyImmediate(g);
        return middle - edge;
    };
    const int tube = contrast(false), ribbon = contrast(true);
    EXPECT_GT(tube, 30) << "a flat band shows under 12";
    EXPECT_LT(std::abs(ribbon), 12);
}

TEST_F(ScenePixels, ASplashDecalColoursTheFloorUnderItWithoutFighting) {
    // The tiny z offset keeps the view from being exactly vertical, where LookAt() would have no
    // defined up direction.
    Camera* cam = AddCamera({0, 8, -0.01f}, {0, 0, 0}, 50.0f);
    AddLight({90, 0, 0});
    AddFloor(Color::white());
    GameObject* g = GameObject::Create("Splash");
    // The decal stays at the origin, in the same plane as the floor. If the two competed for
    // depth, white specks would show through the splash.
    g->transform()->SetLocalScale({3, 1, 3});
    auto* decal = g->AddComponent<Decal>();
    decal->sharedMaterial = Material::Create("Splash", Color::Rgb(230, 20, 40));
    decal->sharedMaterial->texture = TextureKind::Splat;
    decal->sharedMaterial->transparent = true;
    Render();
    // Every pixel of the blob's core is the splash colour; the floor around it is white.
    int red = 0, total = 0;
    // Adding 0.1f repeatedly gathers rounding error, so the last step may or may not be reached.
    // The samples are therefore counted in `total` rather than assumed.
    for (float x = -0.6f; x <= 0.6f; x += 0.1f)
        for (float z = -0.6f; z <= 0.6f; z += 0.1f) {
            const Rgb c = Seen(*cam, {x, 0, z});
            ++total;
            // The limits leave room for shading of the splash colour, while a white floor pixel
            // fails on green and blue.
            red += c.r > 150 && c.g < 120 && c.b < 140;
        }
    EXPECT_EQ(red, total);
    EXPECT_GT(Seen(*cam, {2.5f, 0, 2.5f}).g, 200);
}

TEST_F(ScenePixels, ParticlesShowAsCameraFacingSpritesInTheirColour) {
    Camera* cam = AddCamera({0, 0, -6}, {0, 0, 0});
    GameObject* g = GameObject::Create("Burst");
    auto* ps = g->AddComponent<ParticleSystem>();
    // With no automatic start, the first render must be empty and the one particle comes from
    // Emit() alone. Zero speed and no shape keep it at the origin, where the pixel is read, and
    // ten seconds of life outlast the few frames drawn.
    ps->playOnAwake = false;
    ps->startSpeed = MinMaxCurve(0.0f);
    ps->startLifetime = MinMaxCurve(10.0f);
    ps->startSize = MinMaxCurve(1.0f);
    ps->startColor = MinMaxGradient(Color::green());
    ps->shape.enabled = false;
    auto* renderer = g->AddComponent<ParticleSystemRenderer>();
    Render();
    ExpectNear(Seen(*cam, {0, 0, 0}), {0, 0, 0});
    ps->Emit(1);
    Render();
    ASSERT_EQ(list_.sprites.size(), 1u);
    EXPECT_GT(Seen(*cam, {0, 0, 0}).g, 200);
    EXPECT_LT(Seen(*cam, {0, 0, 0}).r, 120);
    // The particle is still alive here, so it is the disabled renderer that has to hide it.
    renderer->set_enabled(false);
    Render();
    ExpectNear(Seen(*cam, {0, 0, 0}), {0, 0, 0});
}

TEST_F(ScenePixels, EmissionShowsOnlyWhileItsKeywordIsOn) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    // With no ambient light, no lamp and a black base colour, emission is the only thing left that
    // can brighten the box.
    rt.Service<RenderSettings>().ambientIntensity = 0.0f;
    MeshRenderer* box = AddBox({0, 0, 0}, Color::black(), Vector3::one(), false);
    Material* m = box->material();
    // Set while the keyword is still off: the colour alone must not show. It also stays set after
    // the keyword is disabled at the end, so the keyword alone decides.
    m->SetColor("_EmissionColor", Color::green());
    Render();
    EXPECT_LT(Brightness(Seen(*cam, {0, 0, 0})), 60);
    m->EnableKeyword("_EMISSION");
    Render();
    EXPECT_GT(Seen(*cam, {0, 0, 0}).g, 200);
    m->DisableKeyword("_EMISSION");
    Render();
    EXPECT_LT(Brightness(Seen(*cam, {0, 0, 0})), 60);
}

TEST_F(ScenePixels, TheBaseMapOffsetMovesAProceduralPattern) {
    Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0});
    GameObject* g = GameObject::Create("Quad");
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Quad(2, 2);
    Material* m = r->material();
    m->unlit = true;
    m->texture = TextureKind::Stripes;
    m->set_color(Color::red());
    m->SetColor("_PatternColor", Color::blue());
    m->SetFloat("_PatternScale", 2.0f);
    const Vector3 spot{0.5f, 0, 0};  // mid-stripe
    Render();
    const Rgb before = Seen(*cam, spot);
    m->SetTextureOffset("_BaseMap", {0.5f, 0});  // half a stripe period
    Render();
    const Rgb after = Seen(*cam, spot);
    // Red and blue are 510 apart. The checks after this one accept either colour, so the test does
    // not fix where the pattern starts; together they require one reading to be red and the other
    // blue.
    EXPECT_GT(Distance(before, after), 300);
    EXPECT_TRUE(Distance(before, kRed) < 40 || Distance(before, kBlue) < 40);
    EXPECT_TRUE(Distance(after, kRed) < 40 || Distance(after, kBlue) < 40);
}

TEST_F(ScenePixels, TheFrameFollowsTheScreenSize) {
    AddCamera({0, 0, -10}, {0, 0, 0});
    AddBox({0, 0, 0}, Color::red());
    Render(100, 100);
    // The size comes from the pixels read back, not from the arguments. The second render is
    // narrower and taller than the first, and (45, 100) is its middle, where the box at the origin
    // must still be.
    EXPECT_EQ(width_, 100);
    Render(90, 200);
    EXPECT_EQ(width_, 90);
    EXPECT_EQ(height_, 200);
    ExpectNear(At(45, 100), kRed);
}

}  // namespace
}  // namespace pulpline::gl::test
