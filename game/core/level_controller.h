// LevelController: the root of a level's template object. It holds the level's whole configuration and,
// before its first frame, builds the level from it: camera and light, the theme's materials, fruits and
// obstacles taken from the pools and placed, and the player given its rope length and material. It then
// counts burst fruits and reports the win when the last one goes; on completion it launches fireworks
// and, unless it is a gift level, moves the game to its finished state.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "game/core/fruit_type.h"
#include "game/core/obstacle_type.h"

namespace pulpline {

class Fruit;
class Material;
class MeshRenderer;
class PlayerController;
class Renderer;
class SkinnedMeshRenderer;
class Transform;

struct CameraLevelConfig {
    Vector3 cameraPos;
    Vector3 cameraRot;  // Euler degrees
    float cameraFOV = 60.0f;
};

struct FruitElementConfig {
    FruitType fruitType = FruitType::Banana;
    Vector3 fruitPosition;
    Vector3 fruitRotation;
    float scaleMultiplier = 0.1f;  // 0.1..5
};

struct ObstacleElementConfig {
    ObstacleType obstacleType = ObstacleType::Normal;
    Vector3 obstaclePosition;
    Vector3 obstacleRotation;
    float scaleMultiplier = 0.1f;  // 0.1..5
    std::vector<Vector3> route;    // a moving obstacle's points after its start; empty: it stands
    float routeSpeed = 0.0f;       // units per second along the route
};

class LevelController : public Cloneable<LevelController> {
  public:
    bool isGiftLevel = false;
    int giftID = -1;
    float levelEndDelay = 1.0f;
    int themeID = 0;
    float maxRopeLength = 10.0f;  // 5..100
    CameraLevelConfig cameraLevelConfig;
    std::vector<Ref<Transform>> fireworkPlacements;
    float mainLightIntensity = 0.6f;  // 0.5..2
    std::vector<FruitElementConfig> fruitElementsConfigs;
    std::vector<ObstacleElementConfig> obstacleElementsConfigs;
    Ref<PlayerController> playerController;
    Ref<Renderer> ropeMesh;  // the rope drawn between spool and character
    Ref<MeshRenderer> floorMesh;
    Ref<MeshRenderer> gearRopeMesh;
    Ref<SkinnedMeshRenderer> playerRopeMesh;
    int squeezedObjectCount = 0;
    std::set<int> squeezedFruitIDs;
    std::vector<Ref<Fruit>> placedFruits;  // the fruits this level took from the pools

    void Start() override;

    void InitLevelFruits();
    void InitLevelObstacles();
    void OnSqueezeFruit(int fruitID);
    void LevelCompleted();
    void SetFireworks();
    float GetFruitsExplodedCount() const { return static_cast<float>(squeezedObjectCount); }
    // How far the level's squeezing has come: the fruits burst plus the progress of those still
    // whole. It only changes when a fruit squeezes.
    float SqueezeProgress() const;
    int fruitsLeft() const { return static_cast<int>(fruitElementsConfigs.size()) - squeezedObjectCount; }
    void StopAllProcesses();
};

}  // namespace pulpline
