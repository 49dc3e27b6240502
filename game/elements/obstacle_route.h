// ObstacleRoute: walks a moving obstacle from its start through the points of its route and back
// again, at a steady speed, while a level is played; it halts where it stands once the obstacle has
// stopped (the level won). Its motion depends on the time played alone, so a run is the same every
// time, and the whole route is public so the autopilot can keep the rope clear of all of it.
#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class GameManager;
class Obstacle;

class ObstacleRoute : public Cloneable<ObstacleRoute> {
  public:
    // `points` are world positions, the obstacle's start first; fewer than two: it stands still.
    void Begin(std::vector<Vector3> points, float speed);
    void Clear();

    void Start() override;
    void Update() override;

    const std::vector<Vector3>& points() const { return points_; }
    float speed() const { return speed_; }
    // Where the obstacle stands after `travelled` units along the route, there and back.
    Vector3 PositionAt(float travelled) const;

  private:
    std::vector<Vector3> points_;
    float speed_ = 0.0f;
    float length_ = 0.0f;
    float travelled_ = 0.0f;
    Ref<GameManager> gameManager_;
    Ref<Obstacle> obstacle_;
};

}  // namespace pulpline
