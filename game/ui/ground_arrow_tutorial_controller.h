// GroundArrowTutorialController: the ground path of a tutorial level — a line on the floor from the
// character through a list of points. The player walks to the points one by one; each point reached
// (within disableDist, in 3D) drops out of the line, and when the last is reached the line is hidden.
// The path is a frame task on the scheduler that ends with this controller.
//
// Set-up: put the LineRenderer (flat, for a ribbon on the floor) on a child of this object; creation
// takes the first one found here or below, empties it and hides its object. Before the first frame the
// path starts over baseTutorialPoints when there are any. The line shows from the frame after a path
// starts.
//
// Whom the path follows: `playerTarget` when it is set, else the current level's player from
// LevelsManager::GetCurrentLevelPlayerTransform(). While neither gives a transform the path waits;
// when the followed transform is destroyed the path is cleared and ends.
//
// A singleton with its own creation step (the line and marker are set up there); the first lookup
// registers it.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/object/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/tasks/task.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

struct ArrowPointModel {
    bool isCompleted = false;  // the character has reached this point
    Vector3 pos;               // world position
};

// Path points, shared by whoever set the path up and the running path: the path marks points
// completed on this very list, and a later path over it skips them.
using ArrowPointList = std::vector<ArrowPointModel>;

class GroundArrowTutorialController
    : public Cloneable<GroundArrowTutorialController, MonoSingleton<GroundArrowTutorialController>> {
  public:
    float disableDist = 1.0f;                         // a point is reached this close (world units, 3D)
    std::vector<ArrowPointModel> baseTutorialPoints;  // shown when the level starts, in walking order
    Ref<Transform> playerTarget;                      // followed when set (else the level's player)

    void Awake() override;
    void Start() override;

    // Stops any running path and starts one over `arrowPoints` (nothing for a null list).
    void SetPathTarget(std::shared_ptr<ArrowPointList> arrowPoints);
    // Kills the path task (if any) and clears the line: no points, its object hidden.
    void StopPathTarget();

    // What the running or last path goes over (baseTutorialPoints' copy after Start).
    const std::shared_ptr<ArrowPointList>& pathPoints() const { return pathPoints_; }
    LineRenderer* pathLine() const { return pathLR.get(); }
    Transform* playerGhost() const { return playerGhostTr.get(); }
    bool isPathRunning() const;

  private:
    Task PathRoutine(std::shared_ptr<ArrowPointList> points);
    Ref<Transform> FindPlayer() const;
    void ShowLine(bool show);
    void ClearPath();

    Ref<LineRenderer> pathLR;
    Ref<Transform> playerGhostTr;  // follows the character while a point is pending; nothing reads it
    TaskHandle moveToTargetCor;
    std::shared_ptr<ArrowPointList> pathPoints_;
};

}  // namespace pulpline
