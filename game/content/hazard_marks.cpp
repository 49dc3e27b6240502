#include "game/content/hazard_marks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/decal.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/content/content_kit.h"
#include "game/core/text_resources.h"
#include "game/elements/obstacle_route_mark.h"

namespace pulpline {

namespace {

constexpr float kRimWidth = 0.07f;      // template units; it grows with the obstacle's scale
constexpr float kStripePeriod = 0.36f;  // one red and one orange band, across the diagonal
constexpr int kSortingOrder = 1;        // over juice and footprints, under the tutorial's arrows

Vector3 Floor(Vector2 p) { return {p.x, 0.0f, p.y}; }

// Each vertex moved inward by `width` along its corner's bisector (the outline is convex).
std::vector<Vector2> Inset(const std::vector<Vector2>& outline, float width) {
    const size_t n = outline.size();
    std::vector<Vector2> inner(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 prev = outline[(i + n - 1) % n], here = outline[i], next = outline[(i + 1) % n];
        auto inward = [](Vector2 a, Vector2 b) {  // left of a -> b: the inside of a counter-clockwise loop
            const Vector2 d = (b - a).normalized();
            return Vector2{-d.y, d.x};
        };
        const Vector2 n1 = inward(prev, here), n2 = inward(here, next);
        Vector2 bisector = (n1 + n2).normalized();
        const float cosHalf = std::max(Vector2::Dot(bisector, n1), 0.35f);  // a sharp corner's mitre capped
        inner[i] = here + bisector * (width / cosHalf);
    }
    return inner;
}

std::shared_ptr<Mesh> FillMesh(const std::vector<Vector2>& outline, float& diagonalSpan) {
    auto m = std::make_shared<Mesh>("HazardReachFill");
    Vector2 centre;
    float lo = 1e9f, hi = -1e9f;
    for (const Vector2& p : outline) {
        centre += p;
        lo = std::min(lo, p.x + p.y);
        hi = std::max(hi, p.x + p.y);
    }
    centre = centre / static_cast<float>(outline.size());
    diagonalSpan = std::max(hi - lo, 1e-3f);
    // uv.x runs 0..1 across the diagonal, so the striped pattern lies in diagonal bands.
    auto vertex = [&](Vector2 p) {
        m->vertices.push_back(Floor(p));
        m->normals.push_back(Vector3::up());
        m->uv.push_back({(p.x + p.y - lo) / diagonalSpan, 0.5f});
    };
    vertex(centre);
    for (const Vector2& p : outline) vertex(p);
    const auto n = static_cast<uint32_t>(outline.size());
    for (uint32_t i = 0; i < n; ++i) m->indices.insert(m->indices.end(), {0u, 1 + (i + 1) % n, 1 + i});
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> RimMesh(const std::vector<Vector2>& outer, const std::vector<Vector2>& inner) {
    auto m = std::make_shared<Mesh>("HazardReachRim");
    const auto n = static_cast<uint32_t>(outer.size());
    for (uint32_t i = 0; i < n; ++i) {
        for (Vector2 p : {outer[i], inner[i]}) {
            m->vertices.push_back(Floor(p));
            m->normals.push_back(Vector3::up());
            m->uv.push_back({0.5f, 0.5f});
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t o = 2 * i, in = o + 1, o2 = 2 * ((i + 1) % n), in2 = o2 + 1;
        m->indices.insert(m->indices.end(), {o, o2, in, in, o2, in2});
    }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Material> MarkMaterial(const char* name, Color base, TextureKind texture, Color pattern,
                                       float patternScale) {
    auto m = kit::Mat(name, base, texture, pattern, patternScale, 0.0f);
    m->unlit = true;  // a warning, not a thing on the floor: it reads the same in every light
    m->transparent = true;
    return m;
}

GameObject* Mark(GameObject& root, GameObject& holder, const char* name, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> material) {
    GameObject* g = kit::Child(&holder, name);
    // Back in the root's frame, whatever pose the holder has in the template.
    Transform* t = g->transform();
    const Transform* h = holder.transform();
    t->SetLocalPosition(h->InverseTransformPoint(root.transform()->position()));
    t->SetLocalRotation(Quaternion::Inverse(h->rotation()) * root.transform()->rotation());
    g->set_layer(TextResources::LAYER_DECOR);
    auto* decal = g->AddComponent<Decal>();
    decal->mesh = std::move(mesh);
    decal->sharedMaterial = std::move(material);
    decal->sortingOrder = kSortingOrder;
    decal->receiveShadows = false;
    return g;
}

}  // namespace

const char* HazardMarkHolder(ObstacleType type) {
    switch (type) {
        case ObstacleType::Bomb:
        case ObstacleType::Scissors:
        case ObstacleType::CrabHand:
            return "Body";  // hides when the level is won
        case ObstacleType::Cutter:
        case ObstacleType::SpikeRotator:
            return "Mount";  // sinks into the floor when the level is won
        case ObstacleType::Flamethrower:
            return "Flame";  // goes out when the level is won
        case ObstacleType::Normal:
        case ObstacleType::Snowman:
        case ObstacleType::PalmTree:
        case ObstacleType::TrashCan:
            break;
    }
    return nullptr;
}

void AddRouteMark(GameObject& root) {
    GameObject* g = kit::Child(&root, kRouteMarkName);
    g->set_layer(TextResources::LAYER_DECOR);
    auto* line = g->AddComponent<LineRenderer>();
    line->flat = true;
    line->useWorldSpace = true;  // still on the floor while the obstacle walks along it
    line->castShadows = false;
    line->receiveShadows = false;
    line->sharedMaterial = MarkMaterial("HazardRoute", {1.0f, 0.3f, 0.1f, 0.28f}, TextureKind::Stripes,
                                        {1.0f, 0.62f, 0.12f}, 4.0f);
    g->SetActive(false);
}

void AddHazardMarks(GameObject& root, GameObject& holder, const std::vector<Vector2>& outline) {
    if (outline.size() < 3) return;
    float span = 1.0f;
    auto fill = FillMesh(outline, span);
    Mark(root, holder, kHazardFillName, std::move(fill),
         MarkMaterial("HazardReachFill", {1.0f, 0.3f, 0.1f, 0.3f}, TextureKind::Stripes, {1.0f, 0.62f, 0.12f},
                      span / (kStripePeriod * 1.41421356f)));
    Mark(root, holder, kHazardRimName, RimMesh(outline, Inset(outline, kRimWidth)),
         MarkMaterial("HazardReachRim", {0.95f, 0.12f, 0.05f, 0.55f}, TextureKind::None, Color::white(),
                      4.0f));
}

}  // namespace pulpline
