// Scene 1, the main scene: built as a list of per-subsystem builders, each adding its own objects
// (camera and light, shared utilities, and later menus, pools and the level).
#pragma once

namespace pulpline {

void BuildMainScene();

// The main camera (tagged "MainCamera") and the directional key light.
void BuildCameraAndLight();
// Scene-bound helper singletons: CoroutineUtils.
void BuildUtilities();
// The pastel floor the level is played on (the physics floor plane is y = 0).
void BuildFloor();

}  // namespace pulpline
