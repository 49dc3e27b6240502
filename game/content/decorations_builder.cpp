/*
 * Turns a theme's optional strip, tree and mat entries into child objects of the level root,
 * placed from the level's bounds and the player's start. BuildDecorations runs a helper for each
 * entry that is set and returns the controllers the helpers add. Bounds are read as x limits at
 * indices 0 and 1 and the far z edge at 5. Band and trees step outward from that edge by the
 * constants below, so a deeper band pushes the trees back too.
 */
#include "game/content/decorations_builder.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/decal.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/content_kit.h"
#include "game/core/text_resources.h"
#include "game/effects/christmas_tree_controller.h"
#include "game/effects/parallax_scrolling_controller.h"
#include "game/effects/trigger_scale_change.h"
#include "game/player/player_controller.h"

namespace pulpline {

namespace {

// The band: wider than any level camera sees, a little beyond the box's far edge.
constexpr float kStripWidth = 36.0f, kStripDepth = 1.4f, kStripGap = 0.6f;
constexpr float kStripePeriod = 1.5f;  // world units per pair of stripes
// Trees stand beyond the band, well outside the character's box, and are drawn larger than built.
constexpr float kTreeGap = 0.9f, kTreeSpread = 0.8f, kTreeScale = 1.3f;

ParallaxScrollingController* BuildStrip(GameObject* root, const LevelData& level,
                                        const std::array<Color, 2>& c) {
    const std::array<float, 6>& b = level.bounds;
    // The centre lies half the depth past the gap: with a far edge at z = 5 the band runs from 5.6
    // to 7.0, centred at 6.3.
    GameObject* strip = kit::Child(root, "ScrollingStrip",
                                   {(b[0] + b[1]) * 0.5f, 0.0f, b[5] + kStripGap + kStripDepth * 0.5f}, {},
                                   {kStripWidth, 1.0f, kStripDepth});
    auto* decal = strip->AddComponent<Decal>();  // no mesh: the unit square, scaled
    auto m = kit::Mat("Strip", c[0], TextureKind::Stripes, c[1], 1.0f, 0.1f);
    // 36 / 1.5 repeats the texture 24 times along the band, so a pair of stripes stays 1.5 units
    // wide if the width constant changes.
    m->SetTextureScale("_BaseMap", {kStripWidth / kStripePeriod, 1.0f});
    decal->sharedMaterial = m;
    auto* scroll = strip->AddComponent<ParallaxScrollingController>();
    scroll->scrollSpeed = kStripScrollSpeed;
    return scroll;
}

// A fir of three tiers with a star and a string of bulbs; its lights blink on their own clocks.
ChristmasTreeController* BuildTree(GameObject* root, const char* name, Vector3 at, float phase) {
    const auto needles = kit::Mat("TreeNeedles", Color::Rgb(46, 125, 80), TextureKind::Noise,
                                  Color::Rgb(34, 104, 66), 3.0f, 0.2f);
    const auto bark = kit::Mat("TreeBark", Color::Rgb(120, 80, 50));
    const auto star = [] {
        auto m =
            kit::Mat("TreeStar", Color::Rgb(255, 214, 90), TextureKind::None, Color::white(), 4.0f, 0.6f);
        m->SetColor("_EmissionColor", Color::Rgb(255, 200, 60));
        m->EnableKeyword("_EMISSION");
        return m;
    }();
    GameObject* tree = kit::Child(root, name, at, {}, Vector3::one() * kTreeScale);
    tree->set_layer(TextResources::LAYER_DECOR);
    kit::AddRenderer(kit::Child(tree, "Trunk", {0, 0.15f, 0}), Mesh::Cylinder(0.12f, 0.3f, 12), bark);
    struct Tier {
        float radius, height, y;
    };
    const Tier tiers[] = {{0.8f, 0.75f, 0.65f}, {0.6f, 0.65f, 1.1f}, {0.4f, 0.55f, 1.5f}};
    for (const Tier& t : tiers)
        kit::AddRenderer(kit::Child(tree, "Tier", {0, t.y, 0}), Mesh::Cone(t.radius, t.height, 24), needles);
    kit::AddRenderer(kit::Child(tree, "Star", {0, 1.86f, 0}), Mesh::Sphere(0.1f, 12, 8), star);

    auto* lights = tree->AddComponent<ChristmasTreeController>();
    const Color colours[] = {Color::Rgb(255, 70, 70), Color::Rgb(255, 205, 60), Color::Rgb(90, 170, 255),
                             Color::Rgb(255, 255, 255)};
    const auto bulb = Mesh::Sphere(0.06f, 10, 8);
    int n = 0;
    // The tiers get 7, 5 and 4 bulbs from the bottom up. `n` runs on across tiers while `i`
    // restarts, so the 16 bulbs take the four colours in turn, four of each.
    for (const Tier& t : tiers) {
        // Round the lower edge of each tier, a little inside its rim.
        const int count = t.radius > 0.7f ? 7 : t.radius > 0.5f ? 5 : 4;
        for (int i = 0; i < count; ++i, ++n) {
            // Odd `n` adds half a step, which spaces the bulbs unevenly: on the lowest tier they
            // sit at 0, 1.5, 2, 3.5 and so on, in sevenths of a turn. `phase` is in radians and
            // turns the whole set, so the two trees differ.
            const float a = phase + 2.0f * Mathf::PI *
                                        (static_cast<float>(i) + 0.5f * static_cast<float>(n % 2)) /
                                        static_cast<float>(count);
            const float r = t.radius * 0.86f;
            const Vector3 p{std::cos(a) * r, t.y - t.height * 0.38f, std::sin(a) * r};
            const Color c = colours[n % 4];
            // Made per bulb because each one sets its own emission colour, while the sphere mesh
            // is shared. The base is the same colour darkened by 40 percent.
            auto m = kit::Mat("TreeLight", Color::Lerp(c, Color::black(), 0.4f), TextureKind::None,
                              Color::white(), 4.0f, 0.8f);
            m->SetColor("_EmissionColor", c);
            m->EnableKeyword("_EMISSION");
            GameObject* light = kit::Child(tree, "Light", p);
            kit::AddRenderer(light, bulb, m)->castShadows = false;
            lights->lightTrs.emplace_back(light->transform());
        }
    }
    return lights;
}

// Makes the mat and its trigger volume as siblings, because only the mat may change size: a volume
// placed under it would inherit the growing scale. Both sit at y = 0 whatever height the level
// gives the player's start.
TriggerScaleChange* BuildStartMat(GameObject* root, const LevelData& level, Color colour,
                                  PlayerController* player) {
    const Vector3 start{level.playerPosition.x, 0.0f, level.playerPosition.z};
    GameObject* mat = kit::Child(root, "StartMat", start);
    mat->set_layer(TextResources::LAYER_DECOR);
    auto* decal = mat->AddComponent<Decal>();
    decal->mesh = kit::FlatDisc(kStartMatRadius, kStartMatRadius, 32);
    decal->sharedMaterial = kit::Mat("StartMat", colour, TextureKind::Radial,
                                     Color::Lerp(colour, Color::white(), 0.55f), 3.0f, 0.2f);
    decal->sortingOrder = -1;  // under juice and footprints

    GameObject* volume = kit::Child(root, "StartMatVolume", start);
    volume->set_layer(TextResources::LAYER_DECOR);
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // 1.4 by 1.4 on the floor, the mat's bounding square and not its circle; the raised centre
    // puts the box between y = 0 and 1.
    box->size = {2.0f * kStartMatRadius, 1.0f, 2.0f * kStartMatRadius};
    box->center = {0.0f, 0.5f, 0.0f};
    auto* grow = volume->AddComponent<TriggerScaleChange>();
    grow->container = mat;
    grow->targetScale = Vector3::one() * kStartMatGrowth;
    grow->scaleSpeed = kStartMatScaleSpeed;

    // What the trigger listens for: a small trigger at the character's feet, on the ground layer. The
    // character's own collider stays on the player layer, which the step triggers listen for.
    if (player) {
        // Raised by its radius, the sphere rests on the player's origin. At unit scale it reaches
        // the volume along one axis once the player is within 0.7 + 0.2 = 0.9 of the mat's centre.
        // Without a player the mat is still built, but gets no sensor here.
        GameObject* feet = kit::Child(player->gameObject(), "Feet");
        feet->set_layer(TriggerScaleChange::kTriggerLayer);
        auto* sensor = feet->AddComponent<SphereCollider>();
        sensor->isTrigger = true;
        sensor->radius = kFeetSensorRadius;
        sensor->center = {0.0f, kFeetSensorRadius, 0.0f};
    }
    return grow;
}

}  // namespace

// The returned pointers refer to components under `levelRoot`. Entries the theme leaves out stay
// null, so test them before use.
DecorationParts BuildDecorations(GameObject* levelRoot, const LevelData& level,
                                 const ThemeDecorations& decorations, PlayerController* player) {
    DecorationParts parts;
    if (decorations.strip) parts.strip = BuildStrip(levelRoot, level, *decorations.strip);
    if (decorations.tree) {
        const std::array<float, 6>& b = level.bounds;
        // Beyond the band, one each side of the level's label, where they are seen whole.
        const float z = b[5] + kStripGap + kStripDepth + kTreeGap;
        // Bounds of x = -3 to 3 give mid 0 and half 3, so the trees stand at x = -2.4 and 2.4.
        // Their z is the far edge plus 0.6 + 1.4 + 0.9 = 2.9, even when the theme has no strip.
        const float mid = (b[0] + b[1]) * 0.5f, half = (b[1] - b[0]) * 0.5f;
        parts.trees[0] = BuildTree(levelRoot, "TreeLeft", {mid - half * kTreeSpread, 0.0f, z}, 0.0f);
        parts.trees[1] = BuildTree(levelRoot, "TreeRight", {mid + half * kTreeSpread, 0.0f, z + 0.4f}, 0.7f);
    }
    if (decorations.mat) parts.mat = BuildStartMat(levelRoot, level, *decorations.mat, player);
    return parts;
}

}  // namespace pulpline
