// Splash templates: the juice splash a burst fruit leaves (SplashType::FruitSplash: three blob looks,
// a trigger on LAYER_FRUIT_SPLASH so the character's footprints take its colour) and the footprint
// (SplashType::FootPrintSplash: two sole-and-heel prints, no trigger). Variants are decals lying on the
// floor; the splash recolours the one it shows.
#pragma once

#include <memory>

#include "game/core/splash_type.h"

namespace pulpline {

class GameObject;

std::unique_ptr<GameObject> BuildSplashTemplate(SplashType type);

}  // namespace pulpline
