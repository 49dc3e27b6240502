/*
 * Turns a level and its edit state into flat discs, lines and text parented to a given root.
 * BuildEditorMarks walks the bounds, start, spool, fruits and obstacles, and asks the LevelEdit
 * which element is selected and which have problems. BuildRouteMarks adds a planned route and the
 * distances noted at hazards. Both only add objects, so whoever redraws has to clear the root
 * first. A fixed height for each kind of mark decides what covers what.
 */
#include "game/editor/editor_marks.h"

#include <cmath>
#include <cstdio>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text_label.h"
#include "game/content/content_kit.h"
#include "game/content/fruit_templates.h"
#include "game/content/hazard_marks.h"

namespace pulpline {

namespace {

// Heights above the floor, so later marks lie over earlier ones.
constexpr float kZoneY = 0.01f, kBodyY = 0.02f, kRingY = 0.015f, kTextY = 0.05f, kLineY = 0.03f;

const Color kBoundsColour = Color::Rgb(60, 60, 80);
const Color kDangerColour{0.95f, 0.25f, 0.15f, 0.35f};
const Color kObstacleColour = Color::Rgb(70, 70, 85);
const Color kSelectedColour = Color::Rgb(255, 214, 10);
const Color kProblemColour = Color::Rgb(230, 30, 30);
const Color kRouteColour = Color::Rgb(40, 110, 240);

// Takes x and z before the height y, unlike the Vector3 it builds, so mind the order when adding a
// call. An alpha below 1, such as the danger colour's 0.35, switches the material to transparent.
MeshRenderer* Disc(GameObject* root, const char* name, float x, float z, float y, float radius,
                   Color colour) {
    GameObject* g = kit::Child(root, name, {x, y, z});
    auto material = kit::Mat(name, colour);
    material->transparent = colour.a < 1.0f;
    MeshRenderer* r = kit::AddRenderer(g, kit::FlatDisc(radius, radius, 40), material);
    r->castShadows = false;
    return r;
}

void Label(GameObject* root, const std::string& text, float x, float z, float size, Color colour) {
    // Drawn facing the screen at its floor point.
    GameObject* g = kit::Child(root, "Label", {x, kTextY, z});
    auto* t = g->AddComponent<WorldText>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    t->outlineColor = Color{1, 1, 1, 0.8f};
    t->outlineWidth = size * 0.08f;
}

void Line(GameObject* root, const char* name, const std::vector<Vector3>& points, float width, Color colour,
          bool loop, bool glowing = false) {
    GameObject* g = kit::Child(root, name);
    auto* line = g->AddComponent<LineRenderer>();
    line->flat = true;
    line->startWidth = line->endWidth = width;
    line->sharedMaterial = kit::Mat(name, colour);
    if (glowing) {
        // Reads on any floor and under any light.
        line->sharedMaterial->EnableKeyword("_EMISSION");
        line->sharedMaterial->SetColor("_EmissionColor", colour * 0.8f);
    }
    // A loop is closed by repeating its first point, so the four corners of the bounds become five
    // points. The empty test comes first because front() needs at least one element.
    std::vector<Vector3> p = points;
    if (loop && !p.empty()) p.push_back(p.front());
    line->SetPositions(p);
}

std::string Number(float v) {
    char buf[32];
    // Rounds to two decimals, so 0.426 reads "0.43". A huge value is cut to the buffer's 31
    // characters rather than written past its end.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

}  // namespace

std::string WithoutFileLabel(const std::string& line) {
    // Labels are escaped paths and never hold ": ", which a field's message always follows.
    const size_t at = line.find(": ");
    // Skips the separator's two characters: "a.json: fruits[2].position: expected" becomes
    // "fruits[2].position: expected". Only the first ": " counts, so later ones stay in the
    // message, and a line without one comes back whole.
    return at == std::string::npos ? line : line.substr(at + 2);
}

void BuildEditorMarks(GameObject& root, const LevelEdit& edit) {
    const LevelData& level = edit.level();
    const auto& b = level.bounds;
    // Entries 0 and 1 are the x limits, 4 and 5 the z limits. The corners run round the box in
    // order; swapping two would draw crossing diagonals.
    Line(&root, "Bounds",
         {{b[0], kLineY, b[4]}, {b[1], kLineY, b[4]}, {b[1], kLineY, b[5]}, {b[0], kLineY, b[5]}}, 0.08f,
         kBoundsColour, true);

    Disc(&root, "Start", level.playerPosition.x, level.playerPosition.z, kBodyY, kPlayerFootprintRadius,
         Color::white());
    Label(&root, "start", level.playerPosition.x, level.playerPosition.z, 0.32f, kBoundsColour);
    Disc(&root, "Spool", level.spool.x, level.spool.z, kBodyY, 0.35f, Color::Rgb(150, 150, 165));
    Label(&root, "spool", level.spool.x, level.spool.z - 0.6f, 0.32f, kBoundsColour);

    // The ring is a full disc 0.12 wider than the footprint, lying at 0.015 beneath the body at
    // 0.02, so round a fruit just its rim shows. The problem colour wins over the selection
    // colour, and only the first problem is written out.
    auto mark = [&](const EditSelection& element, const FloorCircle& footprint, Vector3 at) {
        const bool selected = edit.selection() == element;
        const std::vector<std::string> problems = edit.ProblemsOf(element);
        if (selected || !problems.empty())
            Disc(&root, "Ring", footprint.x, footprint.z, kRingY, footprint.radius + 0.12f,
                 problems.empty() ? kSelectedColour : kProblemColour);
        if (!problems.empty())
            Label(&root, WithoutFileLabel(problems.front()), at.x, at.z + footprint.radius + 0.35f, 0.26f,
                  kProblemColour);
    };

    for (size_t i = 0; i < level.fruits.size(); ++i) {
        const FruitPlacementData& f = level.fruits[i];
        // The footprint's centre places the disc and the ring, while the texts stay at the
        // placement's own position.
        const FloorCircle c = PlacedFootprint(f);
        mark({EditSelection::Kind::Fruit, i}, c, f.position);
        Disc(&root, "Fruit", c.x, c.z, kBodyY, c.radius, FruitTemplateColors(f.type).body);
        Label(&root, std::string(ToString(f.type)), f.position.x, f.position.z, 0.34f,
              Color::Rgb(30, 30, 40));
    }
    for (size_t i = 0; i < level.obstacles.size(); ++i) {
        const ObstaclePlacementData& o = level.obstacles[i];
        const FloorCircle c = PlacedFootprint(o);
        mark({EditSelection::Kind::Obstacle, i}, c, o.position);
        // Props cut nothing: only hazards draw a danger zone.
        if (HazardMarkHolder(o.type)) {
            Disc(&root, "Danger", c.x, c.z, kZoneY, c.radius, kDangerColour);
            // The route line starts at the obstacle itself, so even one route point gives a line
            // of two. Its width is the zone's diameter: a radius of 0.5 draws a band 1.0 wide, the
            // ground the zone sweeps.
            if (!o.route.empty()) {
                std::vector<Vector3> route{{o.position.x, kLineY, o.position.z}};
                for (const Vector3& p : o.route) route.push_back({p.x, kLineY, p.z});
                Line(&root, "Route", route, 2.0f * c.radius, kDangerColour, false);
            }
        }
        Disc(&root, "Obstacle", o.position.x, o.position.z, kBodyY, 0.35f * o.scale, kObstacleColour);
        // Which way it faces: a short line along its local +z.
        const float yaw = o.rotation.y * Mathf::Deg2Rad;
        // At scale 1 the body's radius is 0.35 and the reach 0.65, so 0.3 of the line sticks out.
        // A yaw of 0 points it along +z, 90 degrees along +x.
        const float reach = 0.35f * o.scale + 0.3f;
        Line(&root, "Facing",
             {{o.position.x, kLineY, o.position.z},
              {o.position.x + std::sin(yaw) * reach, kLineY, o.position.z + std::cos(yaw) * reach}},
             0.08f, kObstacleColour, false);
        Label(&root, std::string(ToString(o.type)), o.position.x, o.position.z - 0.35f * o.scale - 0.3f, 0.3f,
              kObstacleColour);
    }
}

void BuildRouteMarks(GameObject& root, const std::vector<Vector2>& route,
                     const std::vector<HazardApproach>& approaches) {
    // A single point makes no line, but the approaches below are drawn whether or not there is a
    // route.
    if (route.size() >= 2) {
        std::vector<Vector3> points;
        points.reserve(route.size());
        // The y of a route's Vector2 is world z. The extra 0.01 lifts the route above the bounds
        // and danger lines.
        for (const Vector2& p : route) points.push_back({p.x, kLineY + 0.01f, p.y});
        Line(&root, "AutopilotRoute", points, 0.12f, kRouteColour, false, true);
    }
    for (const HazardApproach& a : approaches)
        Label(&root, "rope came " + Number(a.distance) + " near", a.at.x, a.at.y, 0.42f, kProblemColour);
}

}  // namespace pulpline
