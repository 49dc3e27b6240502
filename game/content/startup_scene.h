// Scene 0, the start-up scene: the session object, which keeps itself alive and loads the main scene.
#pragma once

namespace pulpline {

void BuildStartupScene();

}  // namespace pulpline
