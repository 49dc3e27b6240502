/*
 * Turns a travelled distance into a position on a line of points walked there and back. Begin
 * measures the route and puts the obstacle on its first point, Update adds speed times frame time,
 * and PositionAt finds the leg that holds the distance. A total length of zero means nothing to
 * walk, and Update then leaves the transform alone.
 */
#include "game/elements/obstacle_route.h"

#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/elements/obstacle.h"
#include "game/elements/obstacle_route_mark.h"

namespace pulpline {

void ObstacleRoute::Begin(std::vector<Vector3> points, float speed) {
    points_ = std::move(points);
    speed_ = speed;
    travelled_ = 0.0f;
    length_ = 0.0f;
    for (size_t i = 1; i < points_.size(); ++i) length_ += Vector3::Distance(points_[i - 1], points_[i]);
    if (!points_.empty()) transform()->SetPosition(points_.front());
    ShowRouteMark(*gameObject(), points_);
}

void ObstacleRoute::Clear() {
    points_.clear();
    length_ = travelled_ = 0.0f;
    ShowRouteMark(*gameObject(), points_);
}

void ObstacleRoute::Start() {
    gameManager_ = GameManager::instance();
    obstacle_ = gameObject()->GetComponent<Obstacle>();
}

void ObstacleRoute::Update() {
    if (length_ <= 0.0f) return;
    const GameManager* gm = gameManager_.get();
    if (!gm || gm->gameState() != GameState::Started) return;
    if (const Obstacle* o = obstacle_.get(); o && o->stopped()) return;
    // Kept within one round trip, so a long level loses no precision.
    travelled_ = std::fmod(travelled_ + speed_ * Time::deltaTime(), 2.0f * length_);
    transform()->SetPosition(PositionAt(travelled_));
}

Vector3 ObstacleRoute::PositionAt(float travelled) const {
    if (points_.empty()) return transform()->position();
    if (length_ <= 0.0f) return points_.front();
    float d = std::fmod(std::fabs(travelled), 2.0f * length_);
    // With a length of 10, a distance of 13 becomes 7, three units back from the far end.
    if (d > length_) d = 2.0f * length_ - d;  // on the way back
    for (size_t i = 1; i < points_.size(); ++i) {
        const float leg = Vector3::Distance(points_[i - 1], points_[i]);
        // Repeated points give a zero leg, which is passed over because 0 / 0 would be NaN.
        if (d <= leg && leg > 0.0f) return Vector3::Lerp(points_[i - 1], points_[i], d / leg);
        d -= leg;
    }
    // Reached when rounding leaves d slightly beyond the last leg.
    return points_.back();
}

}  // namespace pulpline
