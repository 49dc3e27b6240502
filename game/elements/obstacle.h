// Obstacle: the component every obstacle template carries. It reacts when the rope has been cut on it
// (a bomb explodes and disappears, scissors snap shut, a crab hand closes) and, once the level is won,
// stops once: spinners halt, flames go out, animated obstacles hide, and an optional moving part slides
// to its rest position. Losing the level stops nothing.
#pragma once

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/tasks/task.h"
#include "game/core/level_controller.h"
#include "game/core/obstacle_type.h"

namespace pulpline {

class SpinObj;
class GameObject;
class GameManager;
class Transform;

class Obstacle : public Cloneable<Obstacle> {
  public:
    // Set with the template; each is optional and skipped when absent.
    Ref<SpinObj> objSpinner;            // Cutter, SpikeRotator
    Ref<GameObject> flameFXHolder;      // Flamethrower, Bomb
    Ref<Component> obstacleController;  // BombController, ScissorsController or CrabHandController
    Ref<Transform> movableTransform;    // slides to onStopPos when the level is won
    Vector3 onStopPos;                  // local position
    float onStopAnimSpeed = 10.0f;      // 1 / slide seconds

    void Start() override;
    void Update() override;

    void InitObstacle(Vector3 obstaclePosition, Vector3 obstacleRotation, float scaleMultiplier,
                      Ref<LevelController> levelController, ObstacleType type);
    // The rope has just been cut on this obstacle.
    void OnRopeCollision();
    // The level was won: the kind's stop action, once.
    void StopObstacle();

    ObstacleType type() const { return obstacleType; }
    bool stopped() const { return didStop; }
    float scaleMultiplier() const { return obstacleScaleMultiplier; }
    const Ref<LevelController>& levelController() const { return _levelController; }

  private:
    // Tells the sounds that this obstacle's fuse, flame or blade runs this frame.
    void ReportRunning() const;
    static Task OnStopSlideTask(Ref<Obstacle> obstacle);

    Ref<LevelController> _levelController;
    float obstacleScaleMultiplier = 0.0f;
    ObstacleType obstacleType = ObstacleType::Normal;
    bool didStop = false;
    Ref<GameManager> gameManager;
};

}  // namespace pulpline
