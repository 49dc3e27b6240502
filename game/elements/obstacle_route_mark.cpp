/*
 * Finds the obstacle's mark child by name and lays its line along the route, shifted by the
 * obstacle's forward reach and flattened to one height. Calling it again overwrites the line, so a
 * new route needs no clean-up first.
 */
#include "game/elements/obstacle_route_mark.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "game/core/level_file.h"
#include "game/elements/obstacle.h"

namespace pulpline {

void ShowRouteMark(GameObject& obstacle, const std::vector<Vector3>& route) {
    Transform* root = obstacle.transform();
    GameObject* mark = nullptr;
    for (int i = 0; i < root->childCount() && !mark; ++i)
        if (root->GetChild(i)->gameObject()->name() == kRouteMarkName) mark = root->GetChild(i)->gameObject();
    LineRenderer* line = mark ? mark->GetComponent<LineRenderer>() : nullptr;
    if (!line) return;
    if (route.size() < 2) {
        mark->SetActive(false);
        return;
    }
    const Obstacle* o = obstacle.GetComponent<Obstacle>();
    const Footprint reach = o ? ObstacleFootprint(o->type()) : Footprint{};
    const float scale = o ? o->scaleMultiplier() : 1.0f;
    // The turn is read once here, so rotating the obstacle later does not move the mark.
    const Vector3 ahead = root->rotation() * Vector3{0.0f, 0.0f, reach.forward * scale};
    std::vector<Vector3> points;
    points.reserve(route.size());
    float length = 0.0f;
    for (const Vector3& p : route) {
        const Vector3 floor{p.x + ahead.x, kRouteMarkLift, p.z + ahead.z};
        // Measured between flattened points, so height differences in the route do not stretch the
        // pattern.
        if (!points.empty()) length += Vector3::Distance(points.back(), floor);
        points.push_back(floor);
    }
    line->SetPositions(points);
    line->startWidth = line->endWidth = 2.0f * reach.radius * scale;
    // A mark 4.5 units long gets a scale of 10.
    line->material()->SetFloat("_PatternScale", length / kRouteMarkBandLength);
    mark->SetActive(true);
}

}  // namespace pulpline
