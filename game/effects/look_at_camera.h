// LookAtCamera: keeps its object turned along the line from the main camera to the object, world up as
// the up hint, every frame. A missing camera is looked up again, and that frame does nothing else.
#pragma once

#include "engine/object/ref.h"
#include "engine/render/camera.h"

namespace pulpline {

class LookAtCamera : public Cloneable<LookAtCamera> {
  public:
    Ref<Camera> mainCamera;

    void Start() override;
    void Update() override;
};

}  // namespace pulpline
