// Scene 1's level-element pools: the ElementsManager object with its fruit, obstacle and splash pools
// and debris table (filled from ElementTemplates when the scene is created), and the fruit explosions
// manager with its fixed pool of explosion objects.
#pragma once

namespace pulpline {

// Clones per type made when the pools fill. Splashes are more: burst splashes stay for the level and
// footprints live five seconds, one every half second.
inline constexpr int kFruitsPerType = 3;
inline constexpr int kObstaclesPerType = 3;
inline constexpr int kSplashesPerType = 12;

void BuildElementPools();
void BuildFruitExplosions();

}  // namespace pulpline
