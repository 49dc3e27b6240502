/*
 * Each frame turns Tab into the session's way back and, while the autopilot plays, tracks how near
 * the rope has come to each zone. Update measures first, then compares with what was last drawn,
 * and Redraw runs only on a difference. Redraw also leaves the route and distances in the session,
 * where they outlast this scene.
 */
#include "game/editor/editor_play_overlay.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "game/autopilot/autopilot.h"
#include "game/editor/editor_marks.h"
#include "game/editor/editor_session.h"
#include "game/player/player_controller.h"

namespace pulpline {

void EditorPlayOverlay::Update() {
    if (!session) return;
    if (Input::GetKeyDown(KeyCode::Tab)) {
        if (session->back) session->back();
        return;
    }
    if (!session->autoplaying || !autopilot) return;
    Measure();
    const autopilot::Route& route = autopilot->route();
    bool changed =
        route.points.size() != routeShown_ || route.cost != routeCost_ || shown_.size() != closest_.size();
    // Compares whole hundredths: 0.428 and 0.421 both give 42 and draw nothing new, 0.418 gives 41
    // and does. The cap at 1e6 keeps the product within an int, which the starting 1e9 would
    // overflow.
    for (size_t i = 0; !changed && i < closest_.size(); ++i)
        changed = shown_[i] != static_cast<int>(std::min(closest_[i], 1e6f) * 100.0f);
    if (changed) Redraw();
}

void EditorPlayOverlay::Measure() {
    const auto& zones = autopilot->snapshot().zones;
    // A different number of zones restarts the measuring; 1e9 stands for not measured yet.
    if (closest_.size() != zones.size()) closest_.assign(zones.size(), 1e9f);
    const PlayerController* player = FindObjectOfType<PlayerController>();
    const Rope* rope = player ? player->rope.get() : nullptr;
    if (!rope) return;
    for (const Vector3& p : rope->particlePositions())
        for (size_t i = 0; i < zones.size(); ++i)
            closest_[i] = std::min(closest_[i], zones[i].zone.Distance({p.x, p.z}));
}

void EditorPlayOverlay::Redraw() {
    shown_.resize(closest_.size());
    for (size_t i = 0; i < closest_.size(); ++i)
        shown_[i] = static_cast<int>(std::min(closest_[i], 1e6f) * 100.0f);
    GameObject* root = marks.get();
    if (!root) return;
    const autopilot::Route& route = autopilot->route();
    routeShown_ = route.points.size();
    routeCost_ = route.cost;
    // Counts down so that removing a child cannot shift the indices still to visit.
    for (int i = root->transform()->childCount() - 1; i >= 0; --i)
        Destroy(root->transform()->GetChild(i)->gameObject());
    // One number per hazard: the nearest of its zones (a flamethrower has its body and its flame).
    std::vector<HazardApproach> approaches;
    std::vector<int> obstacles;
    const auto& zones = autopilot->snapshot().zones;
    for (size_t i = 0; i < zones.size() && i < closest_.size(); ++i) {
        // Zones still at their starting 1e9 have no distance to show.
        if (closest_[i] >= 1e8f) continue;
        const auto known = std::find(obstacles.begin(), obstacles.end(), zones[i].obstacle);
        if (known == obstacles.end()) {
            obstacles.push_back(zones[i].obstacle);
            approaches.push_back({zones[i].zone.center, closest_[i]});
        } else {
            float& d = approaches[static_cast<size_t>(known - obstacles.begin())].distance;
            // A further zone of the same obstacle only lowers its number: 0.80 then 0.42 shows
            // 0.42, still at the first zone's centre.
            d = std::min(d, closest_[i]);
        }
    }
    BuildRouteMarks(*GameObject::Create("Overlay", root->transform()), route.points, approaches);
    session->lastRoute = route.points;
    session->lastApproaches = std::move(approaches);
    session->routeRevision = session->edit.revision();
}

}  // namespace pulpline
