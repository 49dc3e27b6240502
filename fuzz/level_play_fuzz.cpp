// Fuzzes "taken means playable": a level the reader takes (every value within its documented range,
// every layout rule holding: fuzz/data_file_oracle.h) is loaded as the only level of a set and played
// headless by the autopilot for kFrames frames from a fresh state, twice. Each run must end without a
// crash or a sanitizer report, within the frames (a frame never hangs), with the character and every
// rope particle at a finite place and every log line printable; and the two runs' reports (the
// runner's --report object, the rope's particles to the bit, the autopilot's figures, the log) must be
// identical: the same level, seed and input give the same run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/log/log.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "fuzz/data_file_oracle.h"
#include "fuzz/fuzz_check.h"
#include "game/autopilot/autopilot.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/text_resources.h"
#include "game/core/theme_file.h"
#include "game/player/player_controller.h"
#include "tests/support/printable.h"

namespace {

using namespace pulpline;

// The countdown's three seconds and four of walking, at the headless runner's frame time.
constexpr int kFrames = 420;
constexpr float kFrameTime = 1.0f / 60.0f;

std::shared_ptr<const std::vector<ThemeData>> Themes() {
    static const auto themes = [] {
        auto t = std::make_shared<std::vector<ThemeData>>();
        std::vector<std::string> problems;
        LoadThemes(std::filesystem::path(PULPLINE_ASSET_DIR) / "themes.json", *t, problems);
        CHECK(problems.empty());
        return t;
    }();
    return themes;
}

std::uint64_t Digest(std::uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One run of the level from a fresh state; its report as text.
std::string Play(const LevelData& level) {
    LogCapture log;
    auto levels = std::make_shared<std::vector<LevelData>>(1, level);
    RuntimeConfig config;
    config.seed = 1;
    Runtime rt(config);
    rt.SetPrefs(std::make_unique<Prefs>());  // nothing saved, nothing read from disk
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, 1);
    Autopilot pilot;
    pilot.measureRope = true;
    rt.SetInputSource(&pilot);
    RegisterGameScenes(rt.scenes(), GamePaths{"", PULPLINE_ASSET_DIR, levels, Themes()});
    rt.scenes().LoadScene(0);
    std::uint64_t rope = 14695981039346656037ull;
    for (int frame = 0; frame < kFrames; ++frame) {
        rt.Frame(kFrameTime);
        if (const PlayerController* player = rt.scenes().FindObjectOfType<PlayerController>()) {
            const Vector3 p = player->transform()->position();
            if (!Finite(p))
                std::fprintf(stderr, "frame %d: the character at %g %g %g\n", frame, p.x, p.y, p.z);
            CHECK(Finite(p));
        }
        if (const Rope* r = rt.scenes().FindObjectOfType<Rope>()) {
            for (const Vector3& p : r->particlePositions()) {
                if (!Finite(p))
                    std::fprintf(stderr, "frame %d: a rope particle at %g %g %g\n", frame, p.x, p.y, p.z);
                CHECK(Finite(p));
            }
            if (frame % 30 == 29) {
                const auto positions = r->particlePositions();
                rope = Digest(rope, positions.data(), positions.size() * sizeof(Vector3));
            }
        }
    }
    nlohmann::json report = BuildReport(rt);
    report["rope"] = std::to_string(rope);
    const AutopilotLevelStats& stats = pilot.stats();
    report["autopilot"] = {{"path", stats.pathLength},
                           {"plans", stats.plans},
                           {"ropeUsed", stats.ropeUsed},
                           {"clearance", stats.minRopeClearance},
                           {"gaveUp", stats.gaveUp}};
    nlohmann::json lines = nlohmann::json::array();
    for (const LogLine& line : log.lines()) {
        if (!test::Printable(line.text))
            std::fprintf(stderr, "unprintable log line: %s\n", line.text.c_str());
        CHECK(test::Printable(line.text));
        lines.push_back(line.text);
    }
    report["log"] = lines;
    rt.Quit();
    CHECK(report["frames"] == kFrames);
    return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelData level;
    std::vector<std::string> problems;
    if (!ParseLevel(text, "fuzz.json", level, problems)) return 0;
    fuzz::CheckLevelRanges(level);
    fuzz::CheckLayout(level);
    // How many inputs were levels that played, for the run's account.
    static long played = 0;
    if (played++ == 0)
        std::atexit([] { std::fprintf(stderr, "fuzz_level_play: %ld taken levels played twice\n", played); });
    // The only level of its set, whatever id its file gave.
    level.id = 0;
    const std::string first = Play(level);
    const std::string second = Play(level);
    if (first != second)
        std::fprintf(stderr, "first run:  %s\nsecond run: %s\n", first.c_str(), second.c_str());
    CHECK(first == second);
    return 0;
}
