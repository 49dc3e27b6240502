/*
 * Runs one level to its outcome in a private runtime. The constructor sets up a single-level game
 * steered by pilot_ and loads its scene; Advance then steps fixed frames, copying the first
 * history record until it holds a result or the frame budget ends. After that, further calls
 * change nothing.
 */
#include "game/generator/level_prover.h"

#include "engine/prefs/prefs.h"
#include "game/content/game_scenes.h"
#include "game/core/text_resources.h"

namespace pulpline {

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
}

// The time limit becomes whole frames: 90 seconds gives 5400.
LevelProver::LevelProver(const LevelData& level, std::shared_ptr<const std::vector<ThemeData>> themes,
                         uint64_t runSeed, float maxSeconds, bool measureRope)
    : maxFrames_(static_cast<long long>(maxSeconds * 60.0f)) {
    pilot_.measureRope = measureRope;
    RuntimeConfig config;
    config.seed = runSeed;
    runtime_ = std::make_unique<NestedRuntime>(config);
    auto levels = std::make_shared<std::vector<LevelData>>(1, level);
    runtime_->Run([&](Runtime& rt) {
        // A fresh player on this level: nothing saved, nothing read from disk or sent anywhere.
        rt.SetPrefs(std::make_unique<Prefs>());
        rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL_ID, level.id);
        rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, level.id + 1);
        // Passed by address: pilot_ is declared before runtime_, so it is destroyed after it.
        rt.SetInputSource(&pilot_);
        RegisterGameScenes(rt.scenes(), GamePaths{"", "", levels, std::move(themes)});
        rt.scenes().LoadScene(0);
    });
}

LevelProver::~LevelProver() = default;

bool LevelProver::Advance(long long frames) {
    if (done_) return true;
    runtime_->Run([&](Runtime& rt) {
        const LevelHistory& history = rt.Service<LevelHistory>();
        for (long long i = 0; i < frames && !done_; ++i) {
            rt.Frame(kFrameTime);
            ++frames_;
            if (!history.records().empty()) {
                // Copied anew each frame, since the result is filled in later.
                record_ = history.records().front();
                if (record_->won.has_value()) {
                    done_ = true;
                    won_ = *record_->won;
                }
            }
            // Checked after the record, so a win on the final frame still counts.
            if (frames_ >= maxFrames_) done_ = true;
        }
        if (done_) rt.Quit();
    });
    return done_;
}

}  // namespace pulpline
