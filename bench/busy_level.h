// The busy level the frame benchmark times and the allocation test counts: fruits on a grid in the left
// half (past 20, a second grid between the first one's rows), ten obstacles in a row behind them, and a
// thumb that walks the character in a slow circle in the right half at the end of a rope held at its cap.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline::bench {

inline constexpr int kBusyScreenWidth = 1080, kBusyScreenHeight = 1920;

inline std::shared_ptr<std::vector<LevelData>> BusyLevel(int fruits) {
    LevelData level;
    level.file = "busy.json";
    level.id = 0;
    level.theme = 0;
    level.maxRopeLength = 25.6f;
    level.cameraPosition = {0, 22, -14};
    level.cameraRotation = {58, 0, 0};
    level.cameraFov = 55;
    // The rope starts laid straight from the spool, about 25.5 units: some 510 particles.
    level.playerPosition = {8, 0, 4};
    level.bounds = {-14, 14, 0, 0, -14, 17};
    level.spool = {-11, 0, -13};
    for (int i = 0; i < fruits; ++i) {
        const auto type = static_cast<FruitType>(i % (kFruitTypeCount - 1));
        const int k = i % 20;
        const float shift = i < 20 ? 0.0f : 1.0f;
        level.fruits.push_back({type,
                                {-10.0f - shift + 2.0f * static_cast<float>(k % 5), 0,
                                 -2.0f + 1.5f * shift + 3.0f * static_cast<float>(k / 5)},
                                {0, 37.0f * static_cast<float>(i), 0},
                                1.0f});
    }
    for (int i = 0; i < 10; ++i) {
        ObstaclePlacementData o;
        o.type = static_cast<ObstacleType>(i % kObstacleTypeCount);
        o.position = {-11.0f + 2.5f * static_cast<float>(i), 0, 15.0f};
        o.rotation = {0, 180, 0};
        level.obstacles.push_back(o);
    }
    return std::make_shared<std::vector<LevelData>>(std::vector<LevelData>{level});
}

// A thumb circling the joystick: the character walks a circle of about 5 units radius.
struct CirclingThumb : InputSource {
    int frame = 0;
    void Sample(InputState& s, int, float) override {
        const float a = 0.012f * static_cast<float>(++frame);
        s.SetPointer(true, Vector2{540, 500} + Vector2{std::cos(a), std::sin(a)} * 140.0f);
    }
};

// Sets `rt` up on the busy level with its data folder in `dir`, steered by `thumb`, and loads the main
// scene; the caller runs the frames.
inline void StartBusyLevel(Runtime& rt, const std::filesystem::path& dir, int fruits, InputSource& thumb) {
    rt.SetScreenSize(kBusyScreenWidth, kBusyScreenHeight);
    rt.SetPrefs(std::make_unique<Prefs>(dir / "prefs.json"));
    rt.SetInputSource(&thumb);
    auto themes = std::make_shared<std::vector<ThemeData>>();
    std::vector<std::string> errors;
    LoadThemes(std::filesystem::path(PULPLINE_ASSET_DIR) / "themes.json", *themes, errors);
    RegisterGameScenes(rt.scenes(), GamePaths{dir.string(), PULPLINE_ASSET_DIR, BusyLevel(fruits), themes});
    rt.scenes().LoadScene(1);
}

}  // namespace pulpline::bench
