// RenderSettings: scene-wide look settings of a runtime (a Service): soft hemisphere ambient and fog
// towards the camera's background colour. Content sets them per theme; defaults suit a bright pastel scene.
#pragma once

#include "engine/math/color.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class RenderSettings : public Service {
  public:
    Color ambientSkyColor = Color::Rgb(215, 228, 255);     // light from above
    Color ambientGroundColor = Color::Rgb(190, 170, 160);  // bounce from below
    float ambientIntensity = 0.55f;
    float shadowSoftness = 1.0f;             // shadow edge blur, ~0.5 (crisp) to 2 (very soft)
    bool fog = true;                         // fades far surfaces toward the camera's background colour
    float fogStart = 30.0f, fogEnd = 80.0f;  // world units from the camera
    // The player keeps the full picture: the window never trades sharpness or soft shadows for frame
    // rate (otherwise it steps down when frames run late).
    bool highQualityPinned = false;

    // Settings of the live runtime (made on first use); nullptr when none is live.
    static RenderSettings* Current();
};

}  // namespace pulpline
