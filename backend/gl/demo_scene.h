// DemoScene: a small known scene for the renderer's window tests, its bench and look checks — a pastel
// floor, fruits (skinned spheres with a squeeze shape), obstacles, a rope laid around them, a splash
// decal, a particle burst and a little interface. Built in the live runtime's active scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace pulpline {
class Camera;
class GameObject;
class Light;
class LineRenderer;
class Material;
class Mesh;
}  // namespace pulpline

namespace pulpline::gl {

struct DemoSceneOptions {
    int fruits = 6;
    int obstacles = 3;
    int ropePoints = 96;  // points of the rope's line
    bool particles = true;
    bool decal = true;
    bool interface = true;
};

struct DemoScene {
    Camera* camera = nullptr;
    Light* light = nullptr;
    GameObject* floor = nullptr;
    LineRenderer* rope = nullptr;
    std::vector<GameObject*> fruits, obstacles;

    // Camera 11 units up and 7 back, looking down about 57 degrees at the origin.
    static DemoScene Build(const DemoSceneOptions& options = {});
    // Where fruit i stands (on the floor, centred at y = its radius).
    static Vector3 FruitPosition(int i, int count);
};

}  // namespace pulpline::gl
