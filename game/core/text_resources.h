// TextResources: the constants the whole game shares — the keys under which progress is kept in the
// preferences store, and the numbers of the physics layers the scene's objects lie on. Code names a key
// or a layer by its constant, never by its raw value: data from earlier runs is found only under these
// exact keys, and the scenes' layer masks are built on these numbers.
#pragma once

namespace pulpline {

class TextResources {
  public:
    TextResources() = delete;

    // Preference keys (integers).
    static constexpr const char* KEY_GAME_LEVEL = "key_game_lvl";            // shown level number, from 1
    static constexpr const char* KEY_GAME_LEVEL_ID = "key_game_levl_index";  // next level id, from 0
    static constexpr const char* KEY_GIFT_PROGRESS = "key_gift_progress";    // gift counter, 0..3
    // The seed of the endless level saved in KEY_GAME_LEVEL_ID (an id past the level set).
    static constexpr const char* KEY_ENDLESS_SEED = "key_endless_seed";

    // Physics layers: 6 to 20 without a gap, then 30 and 31.
    static constexpr int LAYER_PLAYER = 6;
    static constexpr int LAYER_GROUND = 7;
    static constexpr int LAYER_OBSTACLE = 8;
    static constexpr int LAYER_FRUIT_COLLIDER = 9;
    static constexpr int LAYER_FRUIT_SPLASH = 10;
    static constexpr int LAYER_SIM_ROPE = 11;
    static constexpr int LAYER_FRUIT_SIM_COLLIDER = 12;
    static constexpr int LAYER_FRUIT_CHECK_COLLIDER = 13;
    static constexpr int LAYER_FRUIT_PIECES = 14;
    static constexpr int LAYER_FRUIT = 15;
    static constexpr int LAYER_MACHINE = 16;
    static constexpr int LAYER_OBSTACLE_SIM_COLLIDER = 17;
    static constexpr int LAYER_ANCHOR_ELEMENT = 18;
    static constexpr int LAYER_ANCHOR_ELEMENT_SIM_COLLIDER = 19;
    static constexpr int LAYER_DECOR = 20;
    static constexpr int LAYER_IGNORE_PLAYER = 30;
    static constexpr int LAYER_IGNORE_ALL = 31;
};

}  // namespace pulpline
