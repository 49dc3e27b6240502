// Splash: a flat decal on the floor with several look variants, one shown per activation, tinted and
// scaled per use. It always lies at height 0.04, just above the floor; a positive display time frees it
// (back to the splash pool) afterwards, otherwise it stays until the scene ends. Footprints read back
// the colour of the splash the character stepped in.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class MeshRenderer;

class Splash : public Cloneable<Splash> {
  public:
    static constexpr float kFloorHeight = 0.04f;  // world units

    std::vector<Ref<MeshRenderer>> splashes;  // the look variants

    // Shows one variant at (position.x, 0.04, position.z). activeTime: seconds, <= 0 keeps it.
    void ActiveSplash(Vector3 position, Color splashColor, float scale, float activeTime);
    Color GetSplashColor() const { return currentColor; }

  private:
    Color currentColor = Color::white();
};

}  // namespace pulpline
