// A whole game run for integration tests: a runtime with its own data folder, the game's scenes over a
// level set (files written by the test, read by the game's own loader), and a thumb on the floating
// joystick. Tests steer through the joystick only; they read the scene to decide where to steer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analytics/analytics.h"
#include "engine/analytics/json_lines_transport.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/ui_layout.h"
#include "game/content/game_scenes.h"
#include "game/core/game_manager.h"
#include "game/core/level_file.h"
#include "game/core/level_history.h"
#include "game/core/levels_manager.h"
#include "game/core/theme_file.h"
#include "game/elements/fruit.h"
#include "game/player/player_controller.h"
#include "game/ui/menu_manager.h"

namespace pulpline::test {

// A thumb on the screen: pressed at a base point, the pointer held at base + direction x reach.
class Thumb : public InputSource {
  public:
    Vector2 base{540.0f, 520.0f};  // pixels, bottom-left origin, in the joystick's area
    float reach = 140.0f;          // pixels of a full deflection (the joystick's radius)
    Vector2 direction;             // -1..1 per axis; zero: lifted
    // A tap to deliver at this pixel on the next frame (a button press).
    std::optional<Vector2> tap;

    void Sample(InputState& state, int, float) override {
        if (tap) {
            // A finger on the joystick comes off before it taps.
            if (down_) {
                state.SetPointer(false, base);
                down_ = false;
                return;
            }
            if (!tapping_) {
                state.SetPointer(true, *tap);
                tapping_ = true;
                return;
            }
            state.SetPointer(false, *tap);
            tap.reset();
            tapping_ = false;
            return;
        }
        const bool held = direction.x != 0.0f || direction.y != 0.0f;
        // A touch lands on the base first; the joystick measures the drag from there.
        state.SetPointer(held, held && down_ ? base + direction * reach : base);
        down_ = held;
    }

    // Whether the thumb is on the screen after the last frame.
    bool held() const { return down_; }

  private:
    bool tapping_ = false;
    bool down_ = false;
};

class GameHarness {
  public:
    // Level files by name; the themes are the shipped ones.
    // `prefs`: the preferences file the run starts from (empty: none).
    // `hotReload`: the level files are watched as a player's run watches them.
    explicit GameHarness(const std::vector<std::pair<std::string, std::string>>& levelFiles,
                         const std::string& name = "", const std::string& prefs = "", bool hotReload = false)
        : hotReload_(hotReload),
          dir_(std::filesystem::temp_directory_path() /
               ("pulpline_play_" + (name.empty() ? CurrentTestName() : name))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "levels");
        for (const auto& [file, text] : levelFiles) std::ofstream(dir_ / "levels" / file) << text;
        if (!prefs.empty()) std::ofstream(dir_ / "prefs.json") << prefs;
        Start();
    }
    ~GameHarness() { std::filesystem::remove_all(dir_); }

    Runtime& rt() { return *rt_; }
    Thumb& thumb() { return thumb_; }
    const std::filesystem::path& dataDir() const { return dir_; }

    // Called after every frame (tests that watch the run frame by frame).
    std::function<void()> afterFrame;

    void Frame() {
        rt_->Frame(1.0f / 60.0f);
        if (afterFrame) afterFrame();
    }
    // The game quits and is launched again on the same data folder (its files kept).
    void Relaunch() {
        rt_->Quit();
        rt_.reset();
        Start();
    }
    // Frames until `done` holds (true) or `maxFrames` pass (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }

    GameState state() const {
        const GameManager* g = FindObjectOfType<GameManager>();
        return g ? g->gameState() : GameState::NotStarted;
    }
    PlayerController* player() const { return FindObjectOfType<PlayerController>(); }
    LevelsManager* levels() const { return FindObjectOfType<LevelsManager>(); }
    Vector3 playerPosition() const { return player() ? player()->transform()->position() : Vector3{}; }
    std::optional<PanelType> panel() const {
        const MenuManager* m = FindObjectOfType<MenuManager>();
        return m ? m->shownPanel() : std::nullopt;
    }
    const std::vector<LevelRecord>& history() { return rt_->Service<LevelHistory>().records(); }
    Prefs& prefs() { return rt_->prefs(); }

    // Waits for the main scene and the countdown's end.
    bool WaitForPlay(int maxFrames = 600) {
        return RunUntil([&] { return state() == GameState::Started && player(); }, maxFrames);
    }

    // Steers toward a floor point until within `tolerance` (or maxFrames pass).
    bool WalkTo(Vector3 target, float tolerance = 0.25f, int maxFrames = 600) {
        return RunUntil(
            [&] {
                const Vector3 d = target - playerPosition();
                const Vector2 flat{d.x, d.z};
                if (flat.magnitude() <= tolerance || state() != GameState::Started) {
                    thumb_.direction = {};
                    return true;
                }
                thumb_.direction = flat.normalized();
                return false;
            },
            maxFrames);
    }

    // Taps the centre of the first active object of that name on screen (a button), then lets two
    // frames pass so the press and the release are both seen.
    bool TapButton(const std::string& objectName) {
        for (Button* b : rt_->scenes().FindObjectsOfType<Button>())
            if (b->gameObject()->name() == objectName) {
                const Rect r = UiLayout::ScreenRect(*b->gameObject());
                const bool held = thumb_.held();
                thumb_.direction = {};
                thumb_.tap = Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
                Run(held ? 4 : 3);
                return true;
            }
        return false;
    }

    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir_ / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    }

  private:
    static std::string CurrentTestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info ? std::string(info->test_suite_name()) + "_" + info->name() : "harness";
    }

    void Start() {
        std::vector<std::string> errors;
        auto levels = std::make_shared<std::vector<LevelData>>();
        if (!LoadLevelSet(dir_ / "levels", *levels, errors)) {
            for (const auto& e : errors) ADD_FAILURE() << e;
        }
        auto themes = std::make_shared<std::vector<ThemeData>>();
        if (!LoadThemes(std::filesystem::path(PULPLINE_ASSET_DIR) / "themes.json", *themes, errors))
            for (const auto& e : errors) ADD_FAILURE() << e;
        rt_ = std::make_unique<Runtime>();
        rt_->SetPrefs(std::make_unique<Prefs>(dir_ / "prefs.json"));
        rt_->Service<Analytics>().AddTransport(
            std::make_unique<JsonLinesTransport>(dir_ / "analytics.jsonl"));
        rt_->SetInputSource(&thumb_);
        GamePaths paths{dir_.string(), PULPLINE_ASSET_DIR, levels, themes};
        paths.hotReload = hotReload_;
        RegisterGameScenes(rt_->scenes(), paths);
        rt_->scenes().LoadScene(0);
    }

    bool hotReload_ = false;
    std::filesystem::path dir_;
    Thumb thumb_;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace pulpline::test
