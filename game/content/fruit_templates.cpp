/*
 * Builds a fruit's template object from one row of a look table: a ring of small sphere colliders
 * on the floor, a body mesh with a squeeze blend shape, and the settings of its Fruit component.
 * BuildFruitTemplate hands the same row to each step, which keeps colliders, skin, decorations and
 * splash colour in agreement. Bodies are modelled upward from the floor at y = 0, and those that
 * lie down stretch along x. The gift follows the same path and gets its ribbons and lid last,
 * since they need the mesh holder and the Fruit. FruitTemplateColors reads the same table, so
 * other content can match a fruit's colours.
 */
#include "game/content/fruit_templates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/content/content_kit.h"
#include "game/core/text_resources.h"
#include "game/elements/fruit.h"

namespace pulpline {

namespace {

// Shared by the Squeeze blend shape and Fruit::squeezedScale, so the skin and the ring are given
// the same horizontal factor.
constexpr float kSqueezedScale = 0.7f;
// Spheres closer than this (centre to centre) overlap well: 0.18 < 2 x 0.12.
constexpr float kMaxRingSpacing = 0.18f;
// Decides for small outlines: up to a perimeter of 1.98 (11 x 0.18) the spacing alone would ask
// for 11 spheres or fewer.
constexpr int kMinRingSpheres = 12;

// Picks the recipe in BodyMesh. Only Banana also changes the collider ring. Stems and crowns are
// chosen by FruitType in AddDecorations instead.
enum class Body { Round, Banana, Lemon, Bunch, Berry, Lobed, Chili, Leafy, Pear, Strawberry, Crowned, Box };

// The rows of kLooks fill this by position, so a field added or moved here has to be added or
// moved in each row too.
struct FruitLook {
    FruitType type;
    const char* name;
    Body body;
    // Both must stay larger than kRopeParticleRadius, which is taken off before the ring is laid
    // out; otherwise the ring would collapse or turn inside out.
    float a, b;          // horizontal half-widths of the outline along x and z
    float height;        // of the body
    float outlinePower;  // 2: ellipse, 4: rounded square
    // For the gift, `pattern` is also the colour of the ribbons.
    Color color, pattern;
    TextureKind texture;
    float patternScale;
    // Also mixed into the tint of the squeezed skin and used for the flesh of the debris pieces.
    Color juice;
    float squeezeDuration;  // seconds of squeeze time
};

// Rows are found by `type`, so their order is free except for the first, which LookOf falls back
// on. `name` ends up as the name of the template and its material, and begins that of the body
// mesh.
const FruitLook kLooks[] = {
    {FruitType::Banana,
     "Banana",
     Body::Banana,
     0.85f,
     0.34f,
     0.6f,
     2,
     {1.0f, 0.86f, 0.2f},
     {0.9f, 0.75f, 0.15f},
     TextureKind::Stripes,
     3,
     {1.0f, 0.95f, 0.6f},
     1.5f},
    {FruitType::Orange,
     "Orange",
     Body::Round,
     0.6f,
     0.6f,
     1.1f,
     2,
     {1.0f, 0.55f, 0.05f},
     {0.92f, 0.45f, 0.03f},
     TextureKind::Noise,
     10,
     {1.0f, 0.6f, 0.1f},
     1.5f},
    {FruitType::Cocos,
     "Cocos",
     Body::Round,
     0.6f,
     0.6f,
     1.15f,
     2,
     {0.45f, 0.28f, 0.14f},
     {0.3f, 0.18f, 0.08f},
     TextureKind::Noise,
     6,
     {0.97f, 0.97f, 0.95f},
     1.8f},
    {FruitType::Watermalon,
     "Watermalon",
     Body::Round,
     1.05f,
     0.9f,
     1.5f,
     2,
     {0.3f, 0.68f, 0.2f},
     {0.06f, 0.3f, 0.06f},
     TextureKind::Stripes,
     6,
     {0.95f, 0.15f, 0.2f},
     2.2f},
    {FruitType::GreenApple,
     "GreenApple",
     Body::Round,
     0.54f,
     0.54f,
     0.95f,
     2,
     {0.5f, 0.85f, 0.2f},
     {0.7f, 0.92f, 0.35f},
     TextureKind::Noise,
     3,
     {0.8f, 0.95f, 0.6f},
     1.4f},
    {FruitType::RedApple,
     "RedApple",
     Body::Round,
     0.54f,
     0.54f,
     0.95f,
     2,
     {0.85f, 0.08f, 0.1f},
     {0.95f, 0.35f, 0.2f},
     TextureKind::Noise,
     3,
     {1.0f, 0.95f, 0.65f},
     1.4f},
    {FruitType::Grape,
     "Grape",
     Body::Bunch,
     0.54f,
     0.54f,
     0.55f,
     2,
     {0.45f, 0.15f, 0.6f},
     {0.6f, 0.3f, 0.75f},
     TextureKind::None,
     4,
     {0.55f, 0.15f, 0.6f},
     1.3f},
    {FruitType::Kiwi,
     "Kiwi",
     Body::Round,
     0.52f,
     0.42f,
     0.8f,
     2,
     {0.55f, 0.4f, 0.2f},
     {0.4f, 0.28f, 0.12f},
     TextureKind::Noise,
     12,
     {0.45f, 0.8f, 0.15f},
     1.3f},
    {FruitType::PineApple,
     "PineApple",
     Body::Crowned,
     0.72f,
     0.72f,
     1.4f,
     2,
     {0.9f, 0.68f, 0.15f},
     {0.62f, 0.4f, 0.1f},
     TextureKind::Noise,
     9,
     {1.0f, 0.9f, 0.3f},
     1.9f},
    {FruitType::Lemon,
     "Lemon",
     Body::Lemon,
     0.55f,
     0.4f,
     0.78f,
     2,
     {1.0f, 0.92f, 0.2f},
     {0.95f, 0.85f, 0.1f},
     TextureKind::Noise,
     10,
     {1.0f, 0.97f, 0.6f},
     1.3f},
    {FruitType::Paprika,
     "Paprika",
     Body::Lobed,
     0.54f,
     0.54f,
     0.95f,
     2,
     {0.9f, 0.1f, 0.05f},
     {1.0f, 0.3f, 0.2f},
     TextureKind::None,
     4,
     {0.95f, 0.15f, 0.1f},
     1.4f},
    {FruitType::SpicyPaprika,
     "SpicyPaprika",
     Body::Chili,
     0.62f,
     0.24f,
     0.44f,
     2,
     {0.6f, 0.03f, 0.03f},
     {0.75f, 0.1f, 0.08f},
     TextureKind::None,
     4,
     {0.9f, 0.1f, 0.08f},
     1.2f},
    {FruitType::Salad,
     "Salad",
     Body::Leafy,
     0.6f,
     0.6f,
     0.8f,
     2,
     {0.35f, 0.75f, 0.2f},
     {0.6f, 0.9f, 0.4f},
     TextureKind::Noise,
     5,
     {0.4f, 0.8f, 0.25f},
     1.5f},
    {FruitType::Peach,
     "Peach",
     Body::Round,
     0.54f,
     0.54f,
     0.98f,
     2,
     {1.0f, 0.68f, 0.45f},
     {1.0f, 0.42f, 0.35f},
     TextureKind::Noise,
     2,
     {1.0f, 0.6f, 0.25f},
     1.4f},
    {FruitType::Pear,
     "Pear",
     Body::Pear,
     0.52f,
     0.52f,
     1.25f,
     2,
     {0.75f, 0.85f, 0.3f},
     {0.85f, 0.7f, 0.3f},
     TextureKind::Noise,
     4,
     {0.95f, 0.95f, 0.75f},
     1.4f},
    {FruitType::Strawberry,
     "Strawberry",
     Body::Strawberry,
     0.46f,
     0.38f,
     0.7f,
     2,
     {0.9f, 0.08f, 0.12f},
     {1.0f, 0.9f, 0.4f},
     TextureKind::Dots,
     9,
     {0.95f, 0.1f, 0.2f},
     1.2f},
    {FruitType::Blackberry,
     "Blackberry",
     Body::Berry,
     0.36f,
     0.36f,
     0.62f,
     2,
     {0.15f, 0.05f, 0.2f},
     {0.3f, 0.1f, 0.35f},
     TextureKind::None,
     4,
     {0.45f, 0.1f, 0.45f},
     1.1f},
    {FruitType::Pomegranate,
     "Pomegranate",
     Body::Crowned,
     0.6f,
     0.6f,
     1.1f,
     2,
     {0.7f, 0.05f, 0.15f},
     {0.85f, 0.2f, 0.2f},
     TextureKind::Noise,
     4,
     {0.8f, 0.05f, 0.2f},
     1.6f},
    {FruitType::Gift,
     "Gift",
     Body::Box,
     0.56f,
     0.56f,
     0.72f,
     4,
     {0.95f, 0.3f, 0.45f},
     {1.0f, 0.85f, 0.2f},
     TextureKind::None,
     4,
     {1.0f, 1.0f, 1.0f},
     1.6f},
};

// A type without a row gets the first one, the banana, so the reference is valid for any input.
// BuildFruitTemplate would still store the requested type in the Fruit.
const FruitLook& LookOf(FruitType type) {
    for (const FruitLook& l : kLooks)
        if (l.type == type) return l;
    return kLooks[0];
}

// Scales the three colour channels and leaves alpha as it is.
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The body's colour at the height of a squeeze: darker, and tinged with its juice.
Color SqueezedTint(const FruitLook& l) { return Color::Lerp(Darker(l.color, 0.85f), l.juice, 0.35f); }

// The banana's curve, shared by its mesh and its collider ring: the middle bows out toward +z. Kept
// below half the ring's depth, so the ring's inner side stays straight and a tight rope touches all of it.
constexpr float kBananaBow = 0.13f;
// Gives the full 0.13 at x = 0, about 0.073 halfway out (0.75 squared is 0.5625) and 0 at the
// tips. The clamp matters beyond the tips, where the squared term would start to grow again.
float BananaBow(float x, float halfLength) {
    const float u = std::clamp(x / halfLength, -1.0f, 1.0f);
    // Flat toward the tips, so the ring reaches no further than the straight fruit's.
    return kBananaBow * (1.0f - u * u) * (1.0f - u * u);
}
// Past the ring's reach the tips curl further in and up off the floor, over a rope lying under them.
Vector3 BananaTipCurl(float x, float halfLength) {
    const float u = std::fabs(x / halfLength);
    // Zero over the inner 55% of the half-length, then quadratic, so the bend starts without a
    // kink. At u = 0.775, k is 0.5 and the curl is 0.065 up and 0.075 toward -z; at the tip it is
    // 0.26 and 0.3.
    const float k = std::max(0.0f, (u - 0.55f) / 0.45f);
    return {0.0f, 0.26f * k * k, -0.3f * k * k};
}

// Points of |x/a|^p + |z/b|^p = 1 at equal arc length, at least kMinRingSpheres, no further apart than
// kMaxRingSpacing.
std::vector<Vector3> RingPoints(float a, float b, float p, float height) {
    // A point of the outline for a parameter angle. With p = 2 the exponent e is 1, a plain
    // ellipse. With p = 4 it is 0.5, so at 45 degrees the factor 0.707 becomes 0.841 and the
    // corners push outward. pow gets the absolute value, as a negative base with a fractional
    // exponent has no real result; copysign puts the sign back.
    auto at = [&](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        const float e = 2.0f / p;
        return Vector3{a * std::copysign(std::pow(std::fabs(c), e), c), height,
                       b * std::copysign(std::pow(std::fabs(s), e), s)};
    };
    // Equal angles don't give equal distances on an ellipse or a rounded square, so the outline is
    // first measured in 2048 short chords. arc[i] is the length from the start to step i and never
    // falls as i grows.
    constexpr int kSteps = 2048;
    std::vector<float> arc(kSteps + 1, 0.0f);
    for (int i = 1; i <= kSteps; ++i) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(i - 1) / kSteps;
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(i) / kSteps;
        arc[i] = arc[i - 1] + Vector3::Distance(at(a0), at(a1));
    }
    const float perimeter = arc[kSteps];
    // Rounding up keeps the spacing along the outline at or below the limit. A circle of radius
    // 0.5 has a perimeter of 3.14, which asks for 17.5 and gets 18 spheres, 0.175 apart.
    const int n = std::max(kMinRingSpheres, static_cast<int>(std::ceil(perimeter / kMaxRingSpacing)));
    std::vector<Vector3> points;
    // The targets rise with k, so j only moves forward and a single pass over the table serves all
    // the points.
    int j = 0;
    for (int k = 0; k < n; ++k) {
        // The last target is one spacing short of the full perimeter, so the starting point isn't
        // repeated and j + 1 stays inside the table.
        const float target = perimeter * static_cast<float>(k) / static_cast<float>(n);
        while (j < kSteps && arc[j + 1] < target) ++j;
        const float span = arc[j + 1] - arc[j];
        // How far the target lies into chord j, from 0 to 1. The check avoids dividing by zero
        // when a chord has no length.
        const float f = span > 0.0f ? (target - arc[j]) / span : 0.0f;
        const float angle = 2.0f * Mathf::PI * (static_cast<float>(j) + f) / kSteps;
        points.push_back(at(angle));
    }
    return points;
}

// Moves every vertex by fn(position).
void Deform(Mesh& m, const std::function<Vector3(Vector3)>& fn) {
    for (Vector3& v : m.vertices) v = fn(v);
    // The old normals belong to the shape before the move, so they are worked out afresh for
    // shading.
    m.RecalculateNormals();
}

// Puts the body together from simple parts, bends it where the shape needs it, and adds the
// squeeze shape once the resting form is final. The blend shape maps resting positions to squeezed
// ones, so any further Deform belongs before it.
std::shared_ptr<Mesh> BodyMesh(const FruitLook& l) {
    auto mesh = std::make_shared<Mesh>(std::string(l.name) + "Body");
    const float h = l.height;
    switch (l.body) {
        case Body::Round:
            // The half height is both the ellipsoid's radius and its lift, which puts its
            // underside on y = 0.
            kit::AddPart(*mesh, *Mesh::Ellipsoid({l.a, h * 0.5f, l.b}), {0, h * 0.5f, 0});
            // A small dip at the top, where the stem sits.
            Deform(*mesh, [&](Vector3 v) {
                const float r = std::sqrt(v.x * v.x + v.z * v.z) / l.a;
                // The dip is 0.06 deep on the axis, 0.03 at r = 0.175, and gone at r = 0.35. The
                // height test keeps the underside, which has the same small r, from being pulled
                // through the floor.
                if (v.y > h * 0.8f && r < 0.35f) v.y -= 0.06f * (1.0f - r / 0.35f);
                return v;
            });
            break;
        case Body::Banana: {
            // The capsule stands along y, so the 90 degree turn about z lays it along x.
            auto capsule = Mesh::Capsule(h * 0.5f, 2.0f * l.a, 32, 10);
            kit::AddPart(*mesh, *capsule, {0, h * 0.5f, 0}, {0, 0, 90});
            // A crescent: bowed, thinner toward the tips, which curl in and lift.
            Deform(*mesh, [&](Vector3 v) {
                const float u = v.x / l.a;
                // The fourth power keeps the middle thick: the factor is still 0.97 at half length
                // and drops to 0.45 at the tip.
                const float taper = 1.0f - 0.55f * u * u * u * u;
                const Vector3 curl = BananaTipCurl(v.x, l.a);
                // Thinned about the centre line at h / 2 and then lifted; scaling y directly would
                // pull the tips down to the floor.
                v.y = h * 0.5f + (v.y - h * 0.5f) * taper + curl.y;
                // The skin bows a little further than the ring, which sits just inside it.
                v.z = v.z * taper + BananaBow(v.x, l.a) * 1.4f + curl.z;
                return v;
            });
            break;
        }
        case Body::Lemon:
            // The body is 0.08 short of the outline at each end, leaving room for the cones below,
            // which are turned about z to lie along x as the lemon's nubs.
            kit::AddPart(*mesh, *Mesh::Ellipsoid({l.a - 0.08f, h * 0.5f, l.b}), {0, h * 0.5f, 0});
            kit::AddPart(*mesh, *Mesh::Cone(0.12f, 0.2f, 16), {l.a - 0.1f, h * 0.5f, 0}, {0, 0, -90});
            kit::AddPart(*mesh, *Mesh::Cone(0.12f, 0.2f, 16), {-(l.a - 0.1f), h * 0.5f, 0}, {0, 0, 90});
            break;
        case Body::Bunch: {
            // A bunch lying on its side: rows of grapes narrowing toward the tip (+x).
            const float r = 0.17f;
            // Grapes on the floor per row, 13 in all. The rows are 0.2 apart, from x = -0.36 to
            // 0.44.
            const int rows[] = {3, 4, 3, 2, 1};
            for (int row = 0; row < 5; ++row) {
                const float x = -0.36f + 0.2f * row;
                for (int i = 0; i < rows[row]; ++i) {
                    // Centres the row on z = 0: four grapes land at -0.45, -0.15, 0.15 and 0.45.
                    // At 0.3 apart, spheres of radius 0.17 overlap a little and leave no gaps.
                    const float z = (static_cast<float>(i) - (rows[row] - 1) * 0.5f) * 0.3f;
                    kit::AddPart(*mesh, *Mesh::Sphere(r, 14, 10), {x, r, z});
                    // A second layer over the three widest rows, one grape fewer in each, set half
                    // a step along in x and z so that it sits over the hollows.
                    if (row < 3 && i + 1 < rows[row])
                        kit::AddPart(*mesh, *Mesh::Sphere(r * 0.95f, 14, 10),
                                     {x + 0.1f, r * 2.4f, z + 0.15f});
                }
            }
            break;
        }
        case Body::Berry: {
            // Drupelets over a core.
            kit::AddPart(*mesh, *Mesh::Ellipsoid({l.a - 0.06f, h * 0.5f - 0.05f, l.b - 0.06f}),
                         {0, h * 0.5f, 0});
            for (int ring = 0; ring < 5; ++ring) {
                // Five rings from 27 to 153 degrees off the vertical, leaving the two poles to the
                // core.
                const float polar = Mathf::PI * (0.15f + 0.7f * ring / 4.0f);
                // Gives 6, 8, 10, 6 and 8 drupelets from top to bottom; the half-step offset in
                // `az` differs from ring to ring, so they don't line up in columns.
                const int count = 6 + 2 * (ring % 3);
                for (int i = 0; i < count; ++i) {
                    const float az = 2.0f * Mathf::PI * (i + 0.5f * ring) / count;
                    const Vector3 p{std::sin(polar) * std::cos(az) * (l.a - 0.08f),
                                    h * 0.5f + std::cos(polar) * (h * 0.5f - 0.08f),
                                    std::sin(polar) * std::sin(az) * (l.b - 0.08f)};
                    // Centres are 0.08 inside the outline and the radius is 0.085, so at the
                    // widest ring the drupelets just reach the half-widths of the look.
                    kit::AddPart(*mesh, *Mesh::Sphere(0.085f, 10, 8), p);
                }
            }
            break;
        }
        case Body::Lobed:
            for (int i = 0; i < 4; ++i) {
                // Lobes at 45, 135, 225 and 315 degrees. Each is 0.3 wide from its centre and set
                // in by as much, so it reaches the outline along its own direction.
                const float az = Mathf::PI * 0.5f * i + Mathf::PI * 0.25f;
                kit::AddPart(*mesh, *Mesh::Ellipsoid({0.3f, h * 0.5f, 0.3f}),
                             {std::cos(az) * (l.a - 0.3f), h * 0.5f, std::sin(az) * (l.b - 0.3f)});
            }
            break;
        case Body::Chili: {
            // The thickness comes from `b` here, not from `height`, which for this body only sets
            // where the splash appears.
            auto capsule = Mesh::Capsule(l.b, 2.0f * l.a, 20, 8);
            kit::AddPart(*mesh, *capsule, {0, l.b, 0}, {0, 0, 90});
            // Pointed toward +x, with a slight hook.
            Deform(*mesh, [&](Vector3 v) {
                // Runs from 0 at the stem end (-x) to 1 at the point (+x). The taper is 0.79 in
                // the middle and 0.15 at the point, while the cubed hook goes from 0.015 to 0.12.
                const float u = Mathf::Clamp01((v.x / l.a + 1.0f) * 0.5f);
                const float taper = 1.0f - 0.85f * u * u;
                v.y = l.b + (v.y - l.b) * taper;
                v.z = v.z * taper + 0.12f * u * u * u;
                return v;
            });
            break;
        }
        case Body::Leafy:
            kit::AddPart(*mesh, *Mesh::Ellipsoid({0.3f, h * 0.4f, 0.3f}), {0, h * 0.4f, 0});
            for (int i = 0; i < 9; ++i) {
                const float az = 2.0f * Mathf::PI * i / 9.0f;
                // Even leaves lean 55 degrees and sit low, odd ones lean 35 and sit higher. With
                // nine leaves, the last and the first are both low.
                const float lean = i % 2 ? 35.0f : 55.0f;
                const float reach = l.a - 0.25f;
                // The yaw is minus `az` because a positive turn about y carries +x toward -z,
                // while `az` runs from +x toward +z.
                kit::AddPart(*mesh, *Mesh::Ellipsoid({0.28f, 0.05f, 0.22f}),
                             {std::cos(az) * reach, h * (i % 2 ? 0.55f : 0.35f), std::sin(az) * reach},
                             {0, -az * Mathf::Rad2Deg, lean});
            }
            break;
        case Body::Pear:
            // Fixed heights rather than a share of `height`: the neck ends at 0.82 + 0.4 = 1.22.
            // The pear's stem height in AddDecorations is matched to this, so change the two
            // together.
            kit::AddPart(*mesh, *Mesh::Ellipsoid({l.a, 0.42f, l.b}), {0, 0.42f, 0});
            kit::AddPart(*mesh, *Mesh::Ellipsoid({0.3f, 0.4f, 0.3f}), {0, 0.82f, 0});
            break;
        case Body::Strawberry:
            kit::AddPart(*mesh, *Mesh::Ellipsoid({l.a, h * 0.5f, l.b}), {0, h * 0.5f, 0});
            // Tapers to a point toward +x.
            Deform(*mesh, [&](Vector3 v) {
                // The clamp leaves the half at negative x untouched. Toward the point the section
                // shrinks to 0.85 at half way and 0.4 at the end.
                const float u = Mathf::Clamp01(v.x / l.a);
                const float k = 1.0f - 0.6f * u * u;
                v.y = h * 0.5f + (v.y - h * 0.5f) * k;
                v.z *= k;
                return v;
            });
            break;
        case Body::Crowned:
            kit::AddPart(*mesh, *Mesh::Ellipsoid({l.a, h * 0.5f, l.b}), {0, h * 0.5f, 0});
            // The pomegranate shares this body but keeps a smooth skin.
            if (l.type == FruitType::PineApple) {
                // Scales: flat bumps in offset rows over the body, each lying on the skin.
                constexpr int kRows = 9, kPerRow = 12;
                for (int row = 0; row < kRows; ++row) {
                    const float polar = Mathf::PI * (0.14f + 0.72f * static_cast<float>(row) / (kRows - 1));
                    for (int i = 0; i < kPerRow; ++i) {
                        // Odd rows are shifted by half a bump, 15 degrees, so the scales interlock
                        // like bricks.
                        const float az =
                            2.0f * Mathf::PI * (static_cast<float>(i) + 0.5f * (row % 2)) / kPerRow;
                        // The direction from the body's centre. With half-widths of 0.72 and a
                        // half height of 0.7 the pineapple is nearly a sphere, so this also serves
                        // as the outward direction of the skin.
                        const Vector3 n{std::sin(polar) * std::cos(az), std::cos(polar),
                                        std::sin(polar) * std::sin(az)};
                        // Centred 3% below the surface, about 0.02, so a bump of half thickness
                        // 0.06 stands out by roughly 0.04.
                        const Vector3 p{n.x * l.a * 0.97f, h * 0.5f + n.y * h * 0.5f * 0.97f,
                                        n.z * l.b * 0.97f};
                        // Turned so the bump's flat axis (y) points out of the skin.
                        const float pitch = std::acos(std::clamp(n.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
                        // The turn about z tips the flat axis from straight up toward +x by
                        // `pitch`, and the yaw then swings it round to `az`. On the equator the
                        // pitch is 90 and the axis ends up horizontal.
                        kit::AddPart(*mesh, *Mesh::Ellipsoid({0.15f, 0.06f, 0.13f}, 10, 6), p,
                                     {0, -az * Mathf::Rad2Deg, -pitch});
                    }
                }
            }
            break;
        case Body::Box:
            // The walls stand 0.02 inside the half-widths, so the ribbons of BuildGiftParts can
            // cover them without lying in the same plane.
            kit::AddPart(*mesh, *Mesh::RoundedBox({l.a * 2.0f - 0.04f, h, l.b * 2.0f - 0.04f}, 0.06f),
                         {0, h * 0.5f, 0});
            break;
    }
    // Several cases only append parts and never call Deform, so normals are computed here for the
    // whole mesh.
    mesh->RecalculateNormals();
    // Blend shape 0: squeezed by the rope, narrower by the ring's squeezed scale and bulging upward.
    const float sq = kSqueezedScale;
    // Height grows by 0.3 x 0.45 = 13.5%: a point at x = 0.5, y = 1 moves to x = 0.35, y = 1.135.
    // Scaling from the origin keeps the points at y = 0 on the floor.
    mesh->AddBlendShape("Squeeze", [sq](Vector3 p, Vector3) {
        return Vector3{p.x * sq, p.y * (1.0f + (1.0f - sq) * 0.45f), p.z * sq};
    });
    mesh->RecalculateBounds();
    return mesh;
}

// Stems, leaves and crowns: children of the mesh holder, so they tremble with the fruit.
void AddDecorations(const FruitLook& l, GameObject* meshHolder) {
    // Made on the first call and shared by all templates built later, so changing one of these
    // materials at run time would show on each fruit that uses it.
    static auto stemMat = kit::Mat("Stem", {0.4f, 0.25f, 0.1f});
    static auto leafMat = kit::Mat("Leaf", {0.25f, 0.65f, 0.15f}, TextureKind::None, Color::white(), 4, 0.5f);
    static auto darkMat = kit::Mat("FruitDark", {0.2f, 0.12f, 0.05f});
    const float h = l.height;
    switch (l.type) {
        case FruitType::Orange:
        case FruitType::GreenApple:
        case FruitType::RedApple:
        case FruitType::Peach:
        case FruitType::Pear: {
            // The pear takes the fixed height of its neck. For the others, h - 0.05 is just above
            // the bottom of the 0.06 dip that BodyMesh presses into round bodies, so the stem
            // grows out of the hollow.
            const float top = l.type == FruitType::Pear ? 1.18f : h - 0.05f;
            kit::AddRenderer(kit::Child(meshHolder, "Stem", {0, top + 0.06f, 0}, {0, 0, 8}),
                             Mesh::Cylinder(0.03f, 0.16f, 8), stemMat);
            kit::AddRenderer(kit::Child(meshHolder, "Leaf", {0.1f, top + 0.08f, 0}, {0, 20, -25}),
                             Mesh::Ellipsoid({0.16f, 0.02f, 0.08f}, 12, 6), leafMat);
            break;
        }
        case FruitType::Cocos:
            // The eyes sit on the slope of the dip, where it is about 0.026 deep (r = 0.2), and
            // are partly sunk into the skin.
            for (int i = 0; i < 3; ++i) {
                const float az = 2.0f * Mathf::PI * i / 3.0f;
                kit::AddRenderer(
                    kit::Child(meshHolder, "Eye", {std::cos(az) * 0.12f, h - 0.02f, std::sin(az) * 0.12f}),
                    Mesh::Sphere(0.05f, 10, 8), darkMat);
            }
            break;
        case FruitType::Banana: {
            // On the curled ends, turned along them.
            const Vector3 tip = Vector3{l.a - 0.04f, h * 0.5f, 0} + BananaTipCurl(l.a, l.a);
            // The curl depends on the distance from the middle alone, so the value for +a is right
            // for this end too.
            const Vector3 stalk = Vector3{-(l.a + 0.02f), h * 0.5f, 0} + BananaTipCurl(l.a, l.a);
            kit::AddRenderer(kit::Child(meshHolder, "Tip", tip, {0, 40, -60}),
                             Mesh::Cylinder(0.05f, 0.14f, 8), darkMat);
            kit::AddRenderer(kit::Child(meshHolder, "Stalk", stalk, {0, -40, 60}),
                             Mesh::Cylinder(0.06f, 0.2f, 8), stemMat);
            break;
        }
        case FruitType::Grape:
            // At the wide end, where the first row of grapes reaches back to x = -0.36 - 0.17 =
            // -0.53.
            kit::AddRenderer(kit::Child(meshHolder, "Stem", {-0.55f, 0.3f, 0}, {0, 0, 70}),
                             Mesh::Cylinder(0.03f, 0.25f, 8), stemMat);
            break;
        case FruitType::PineApple: {
            // A tall crown of stiff blades in two tiers, darker outside, lighter in the middle.
            static auto crownDark =
                kit::Mat("PineCrown", {0.16f, 0.5f, 0.18f}, TextureKind::None, Color::white(), 4, 0.5f);
            static auto crownLight =
                kit::Mat("PineCrownInner", {0.35f, 0.72f, 0.25f}, TextureKind::None, Color::white(), 4, 0.5f);
            GameObject* crown = kit::Child(meshHolder, "Crown", {0, h - 0.06f, 0});
            // `mat` points at the static materials above, which outlive the table.
            const struct Tier {
                int blades;
                float lean, length, width;
                const std::shared_ptr<Material>* mat;
            } tiers[] = {{9, 48.0f, 0.75f, 0.12f, &crownDark}, {6, 18.0f, 0.9f, 0.1f, &crownLight}};
            for (int t = 0; t < 2; ++t)
                for (int i = 0; i < tiers[t].blades; ++i) {
                    // The second tier starts half a blade further round, at 30 degrees, so its
                    // blades don't all stand behind those of the first.
                    const float az = 360.0f * (static_cast<float>(i) + 0.5f * t) / tiers[t].blades;
                    // An empty pivot carries the turn and the lean, and the blade hangs in it half
                    // its length up. It therefore tilts about its foot; turned directly, it would
                    // tilt about its middle.
                    GameObject* leaf = kit::Child(crown, "CrownLeaf", {}, {0, az, tiers[t].lean});
                    // A cone squashed flat: a blade.
                    kit::AddRenderer(
                        kit::Child(leaf, "Blade", {0, tiers[t].length * 0.5f, 0}, {}, {1.0f, 1.0f, 0.35f}),
                        Mesh::Cone(tiers[t].width, tiers[t].length, 8), *tiers[t].mat);
                }
            break;
        }
        case FruitType::Pomegranate: {
            GameObject* crown = kit::Child(meshHolder, "Crown", {0, h - 0.04f, 0});
            for (int i = 0; i < 6; ++i) {
                // The same pivot arrangement as the pineapple's, with six blades 60 degrees apart.
                GameObject* leaf = kit::Child(crown, "CrownLeaf", {}, {0, 60.0f * i, 35.0f});
                kit::AddRenderer(kit::Child(leaf, "Blade", {0, 0.1f, 0}), Mesh::Cone(0.06f, 0.2f, 8),
                                 kit::Mat("PomegranateCrown", Darker(l.color, 0.8f)));
            }
            break;
        }
        case FruitType::Lemon:
        case FruitType::Paprika:
        case FruitType::SpicyPaprika: {
            // The lemon gets nothing extra, as its ends are already part of the body mesh.
            if (l.type == FruitType::Lemon) break;
            // The chili lies on its side, so its stem goes on the thick end at -x, turned to lie
            // along x; the other one stands on top.
            const bool chili = l.type == FruitType::SpicyPaprika;
            kit::AddRenderer(kit::Child(meshHolder, "Stem",
                                        chili ? Vector3{-l.a - 0.02f, l.b, 0} : Vector3{0, h + 0.04f, 0},
                                        chili ? Vector3{0, 0, 90} : Vector3{}),
                             Mesh::Cylinder(0.05f, 0.18f, 8), leafMat);
            break;
        }
        case FruitType::Strawberry:
            for (int i = 0; i < 5; ++i) {
                const float az = 360.0f * i / 5.0f;
                // Pivots at the blunt end, turned about x in steps of 72 degrees, so the sepals
                // fan out round the lying berry's long axis.
                GameObject* sepal = kit::Child(meshHolder, "Sepal", {-l.a + 0.04f, h * 0.5f, 0}, {az, 0, 0});
                kit::AddRenderer(kit::Child(sepal, "Blade", {-0.02f, 0.12f, 0}, {0, 0, 20}),
                                 Mesh::Ellipsoid({0.05f, 0.14f, 0.02f}, 10, 6), leafMat);
            }
            break;
        // Watermelon, kiwi, salad and blackberry are complete as they are, and the gift gets its
        // parts from BuildGiftParts.
        default:
            break;
    }
}

void BuildGiftParts(const FruitLook& l, GameObject* meshHolder, Fruit* fruit) {
    auto ribbon = kit::Mat("GiftRibbon", l.pattern, TextureKind::None, Color::white(), 4, 0.6f);
    // Taken from `a` alone and used for both directions, so the gift's look needs equal
    // half-widths.
    const float w = l.a * 2.0f;
    // With a = 0.56 the ribbon is 1.13 long against a box of 1.08, so it stands 0.025 clear of the
    // wall on each side.
    kit::AddRenderer(kit::Child(meshHolder, "RibbonX", {0, l.height * 0.5f, 0}),
                     Mesh::Box({w + 0.01f, l.height + 0.01f, 0.16f}), ribbon);
    kit::AddRenderer(kit::Child(meshHolder, "RibbonZ", {0, l.height * 0.5f, 0}),
                     Mesh::Box({0.16f, l.height + 0.01f, w + 0.01f}), ribbon);
    // The lid's local z points up: it slides up and aside when opened, then spins about it.
    GameObject* lid = kit::Child(meshHolder, "Lid", {0, l.height + 0.09f, 0}, {-90, 0, 0});
    // The third size is the thickness, as the lid's z is up. Its centre is 0.09 above the box,
    // half of 0.18, so the underside rests on the rim. At 1.22 wide it overhangs the walls by
    // 0.07.
    kit::AddRenderer(lid, Mesh::RoundedBox({w + 0.1f, w + 0.1f, 0.18f}, 0.05f),
                     kit::Mat("GiftLid", Darker(l.color, 0.92f)));
    kit::AddRenderer(kit::Child(lid, "LidRibbonX"), Mesh::Box({w + 0.11f, 0.17f, 0.19f}), ribbon);
    kit::AddRenderer(kit::Child(lid, "LidRibbonY"), Mesh::Box({0.17f, w + 0.11f, 0.19f}), ribbon);
    kit::AddRenderer(kit::Child(lid, "BowA", {-0.12f, 0, 0.16f}, {0, 60, 0}),
                     Mesh::Torus(0.12f, 0.04f, 20, 8), ribbon);
    kit::AddRenderer(kit::Child(lid, "BowB", {0.12f, 0, 0.16f}, {0, -60, 0}),
                     Mesh::Torus(0.12f, 0.04f, 20, 8), ribbon);
    fruit->giftLid = lid->transform();
    // With a height of 0.72 this is (0.7, 1.82, 0), against (0, 0.81, 0) for the closed lid.
    fruit->gifOpenPos = {0.7f, l.height + 1.1f, 0.0f};
    fruit->transitionSpeed = 2.5f;
    fruit->rotationSpeed = 180.0f;
}

}  // namespace

// The values are listed by position, so they must keep the order in which FruitColors declares its
// fields.
FruitColors FruitTemplateColors(FruitType type) {
    const FruitLook& l = LookOf(type);
    return {l.color, l.juice, l.pattern, SqueezedTint(l), l.texture, l.patternScale};
}

// The caller owns the whole tree. The transforms stored in the Fruit point into that tree and are
// valid only as long as it lives.
std::unique_ptr<GameObject> BuildFruitTemplate(FruitType type) {
    const FruitLook& l = LookOf(type);
    auto root = GameObject::CreateTemplate(l.name);
    root->set_layer(TextResources::LAYER_FRUIT);
    auto* body = root->AddComponent<Rigidbody>();
    body->useGravity = false;
    // A kinematic body isn't pushed about by contacts or forces, so a rope tightening on the ring
    // doesn't shove the fruit away.
    body->isKinematic = true;
    auto* fruit = root->AddComponent<Fruit>();

    // The ring: spheres resting on the floor along the outline, a little inside the skin.
    GameObject* holder = kit::Child(root.get(), "ColliderHolder");
    holder->set_layer(TextResources::LAYER_FRUIT_COLLIDER);
    const float r = kFruitRingSphereRadius;
    // Passing the sphere radius as the height makes each sphere touch the floor. The gift's power
    // of 4 gives a rounded square, the others an ellipse.
    std::vector<Vector3> ring =
        RingPoints(l.a - kRopeParticleRadius, l.b - kRopeParticleRadius, l.outlinePower, r);
    // The shift comes after the even spacing and stretches a gap by an eighth at most, from 0.18
    // to about 0.2, so neighbouring spheres still overlap.
    if (l.body == Body::Banana)
        for (Vector3& p : ring) p.z += BananaBow(p.x, l.a);
    for (size_t i = 0; i < ring.size(); ++i) {
        GameObject* c = kit::Child(holder, "Ring", ring[i]);
        c->AddComponent<SphereCollider>()->radius = r;
    }

    GameObject* meshHolder = kit::Child(root.get(), "MeshHolder");
    // A skinned renderer because the squeeze is a blend shape, which needs a weight that changes
    // at run time.
    auto* skin = meshHolder->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = BodyMesh(l);
    skin->sharedMaterial = kit::Mat(l.name, l.color, l.texture, l.pattern, l.patternScale, 0.55f);
    AddDecorations(l, meshHolder);

    fruit->isGift = type == FruitType::Gift;
    fruit->fruitElement.fruitType = type;
    fruit->keepFruitStatic = true;
    // Three quarters of the ring, rounded to nearest: 18 spheres ask for 14. The floor of 9 equals
    // three quarters of the smallest ring, 12, so the count can't exceed the spheres there are.
    fruit->countOfCollidersToSqueeze =
        std::max(9, static_cast<int>(std::lround(0.75f * static_cast<float>(ring.size()))));
    fruit->collider = holder->transform();
    fruit->squeezedScale = kSqueezedScale;
    fruit->meshHolderTr = meshHolder->transform();
    fruit->squeezeDuration = l.squeezeDuration;
    fruit->normalShapeKeyValue = 0.0f;
    // Blend shape weights run from 0 to 100, so at this value the skin takes the full form of the
    // Squeeze shape.
    fruit->squeezeShapeKeyValue = 100.0f;
    fruit->splashEffect_Y_Offset = l.height * 0.5f;
    fruit->fruitSplashColor = l.juice;
    // The same colour the material was made with, so an unsqueezed fruit looks as built.
    fruit->normalTargetColor = l.color;
    fruit->squeezeTargetColor = SqueezedTint(l);
    fruit->minShakeIntensity = 0.01f;
    fruit->maxShakeIntensity = 0.05f;
    if (fruit->isGift) BuildGiftParts(l, meshHolder, fruit);
    return root;
}

}  // namespace pulpline
