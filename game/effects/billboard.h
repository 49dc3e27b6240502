// Billboard: keeps its object turned along the line from the main camera to the object, every frame
// (forward axis pointing away from the camera). The camera is the main one found before the first
// frame; while it is missing the object is left as it is.
#pragma once

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/render/camera.h"

namespace pulpline {

class Billboard : public Cloneable<Billboard> {
  public:
    Ref<Camera> Cam;  // the main camera, found before the first frame
    Vector3 ogPos;    // world position before the first frame

    void Start() override;
    void Update() override;
};

}  // namespace pulpline
