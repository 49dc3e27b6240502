#include "app/game_app.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/input_files.h"
#include "app/level_check.h"
#include "app/level_log.h"
#include "backend/headless/recorded_input.h"
#include "backend/headless/scripted_input.h"
#include "engine/analytics/analytics.h"
#include "engine/analytics/json_lines_transport.h"
#include "engine/audio/audio.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/log/escaped.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "engine/ui/floating_joystick.h"
#include "game/autopilot/autopilot.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/level_history.h"
#include "game/core/text_resources.h"
#include "game/core/theme_file.h"

#ifdef PULPLINE_HAS_WINDOW
#include "app/window_report.h"
#include "backend/gl/window_runner.h"
#endif
#ifdef PULPLINE_HAS_OPENAL
#include "backend/audio/openal_audio_backend.h"
#endif

namespace pulpline {

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
// An autoplayed run ends once the last level of the set is won, or after this long (or as long as
// --seconds or --frames say, when that comes first).
constexpr long long kAutoplayMaxFrames = 60LL * 3600;

nlohmann::json Pair(Vector2 v) { return nlohmann::json::array({v.x, v.y}); }

}  // namespace

nlohmann::json BuildReport(Runtime& rt) {
    nlohmann::json report;
    report["frames"] = rt.time().frameCount;
    report["seconds"] = rt.time().time;
    report["scene"] = rt.scenes().activeSceneNumber();
    nlohmann::json loads = nlohmann::json::array();
    for (const SceneLoad& l : rt.scenes().loads()) loads.push_back({{"scene", l.scene}, {"at", l.at}});
    report["sceneLoads"] = loads;
    // Screen pixels, origin bottom-left: where the thumb landed, where the knob is, the deflection.
    const FloatingJoystick* stick = rt.scenes().FindObjectOfType<FloatingJoystick>();
    report["joystick"] = stick ? nlohmann::json{{"pressed", stick->isPressed()},
                                                {"base", Pair(stick->basePosition())},
                                                {"knob", Pair(stick->knobPosition())},
                                                {"direction", Pair(stick->Direction())}}
                               : nlohmann::json();
    FillGameReport(report);
    return report;
}

int RunGame(const Options& o, std::ostream& out, const RunSetup& setup) {
    if (o.checkLevels) return RunLevelCheck(o, out, std::cerr);
    Log::SetVerbose(o.verbose);
    // Levels and themes first: a refused set ends the run before the data directory, the saved
    // progress or the analytics are touched.
    const std::filesystem::path assets = PULPLINE_ASSET_DIR;
    auto levels = std::make_shared<std::vector<LevelData>>();
    auto themes = std::make_shared<std::vector<ThemeData>>();
    std::vector<std::string> problems;
    LoadLevelSet(o.levelsDir.empty() ? assets / "levels" : std::filesystem::path(o.levelsDir), *levels,
                 problems);
    LoadThemes(assets / "themes.json", *themes, problems);
    if (!problems.empty()) {
        for (const std::string& line : problems) std::cerr << line << "\n";
        return 2;
    }
    const uint64_t levelSet = LevelSetDigest(*levels);

    // A replay takes its start, seed and screen from the recording, and refuses one made elsewhere.
    InputRecord replay;
    const bool replaying = !o.replayFile.empty();
    const std::string replayName = Escaped(o.replayFile);
    if (replaying) {
        std::string error;
        if (!ReadInputRecordFile(o.replayFile, replay, error)) {
            std::cerr << "pulpline: " << error << "\n";
            return 2;
        }
        if (replay.levelSet != LevelSetDigest(*levels, replay.version)) {
            std::cerr << "pulpline: " << replayName << ": recorded on another level set than this run's\n";
            return 2;
        }
        // The digest may match by chance; a start the set does not hold would play nothing at all.
        if (replay.levelId >= static_cast<int>(levels->size())) {
            std::cerr << "pulpline: " << replayName << ": starts on level id " << replay.levelId
                      << ", which this level set does not hold (ids 0 to " << levels->size() - 1 << ")\n";
            return 2;
        }
        if (o.seedGiven && o.seed != replay.seed) {
            std::cerr << "pulpline: " << replayName << ": recorded with --seed " << replay.seed << ", not "
                      << o.seed << "\n";
            return 2;
        }
        if (o.screenGiven && (o.screenWidth != replay.screenWidth || o.screenHeight != replay.screenHeight)) {
            std::cerr << "pulpline: " << replayName << ": recorded on a " << replay.screenWidth << "x"
                      << replay.screenHeight << " screen\n";
            return 2;
        }
    }

    // Every file the run reads is read and checked before the data directory, its lock or the saved
    // progress are touched: a refused run leaves them as they were.
    ScriptedInput script;
    if (!o.inputScript.empty()) {
        std::vector<ScriptedEvent> events;
        std::string error;
        if (!ReadInputScriptFile(o.inputScript, events, error)) {
            std::cerr << "pulpline: " << error << "\n";
            return 2;
        }
        script = ScriptedInput(std::move(events));
    }
    if (!o.recordFile.empty()) {
        std::string error;
        if (!CheckInputRecordFileWritable(o.recordFile, error)) {
            std::cerr << "pulpline: " << error << "\n";
            return 2;
        }
    }

    // A replay touches no saved progress or analytics unless it is given a data directory.
    const bool onDisk = !replaying || !o.dataDir.empty();
    std::string noHome;
    const std::string dataDir = !onDisk             ? std::string()
                                : o.dataDir.empty() ? DefaultDataDir(&noHome)
                                                    : o.dataDir;
    if (!noHome.empty()) Log::Warning(noHome);
    std::error_code ec;
    if (onDisk) std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "pulpline: cannot use data directory " << Escaped(dataDir) << ": " << ec.message()
                  << "\n";
        return 1;
    }

    RuntimeConfig config;
    config.seed = replaying ? replay.seed : o.seed;
    config.screenWidth = replaying ? replay.screenWidth : o.screenWidth;
    config.screenHeight = replaying ? replay.screenHeight : o.screenHeight;
    Runtime rt(config);
    rt.SetPrefs(onDisk ? std::make_unique<Prefs>(std::filesystem::path(dataDir) / "prefs.json")
                       : std::make_unique<Prefs>());
    if (!onDisk) {
        // No analytics: the events of a replay went out when it was played.
    } else if (std::unique_ptr<AnalyticsTransport> transport =
                   setup.analytics ? setup.analytics(dataDir) : nullptr) {
        rt.Service<Analytics>().AddTransport(std::move(transport));
    } else {
        rt.Service<Analytics>().AddTransport(
            std::make_unique<JsonLinesTransport>(std::filesystem::path(dataDir) / "analytics.jsonl"));
    }
    Prefs& prefs = rt.prefs();
    if (replaying) {
        prefs.SetInts({{TextResources::KEY_GAME_LEVEL_ID, replay.levelId},
                       {TextResources::KEY_GAME_LEVEL, replay.levelNumber},
                       {TextResources::KEY_GIFT_PROGRESS, replay.giftProgress}});
    }

    if (!o.inputScript.empty()) rt.SetInputSource(&script);
    Autopilot autopilot;
    if (o.autoplay) rt.SetInputSource(&autopilot);
    ReplayInput replayer(replay);
    if (replaying) rt.SetInputSource(&replayer);
    InputRecord record;
    RecordingInput recorder(o.autoplay              ? static_cast<InputSource*>(&autopilot)
                            : o.inputScript.empty() ? nullptr
                                                    : &script,
                            record);
    if (!o.recordFile.empty()) {
        record.levelId = prefs.GetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
        record.levelNumber = prefs.GetInt(TextResources::KEY_GAME_LEVEL, 1);
        record.giftProgress = prefs.GetInt(TextResources::KEY_GIFT_PROGRESS, 0);
        record.seed = config.seed;
        record.screenWidth = config.screenWidth;
        record.screenHeight = config.screenHeight;
        record.levelSet = levelSet;
        rt.SetInputSource(&recorder);
    }

    // Sound: headless runs never open a device; they record, and write the mix with --audio-out.
    Audio& audio = rt.Service<Audio>();
    RecordingAudioBackend* recording = nullptr;
    if (o.headless) {
        // Opened once the data folder exists: it may be where the sound goes too.
        if (!o.audioOut.empty()) {
            auto backend = std::make_unique<RecordingAudioBackend>();
            std::string error;
            if (!backend->WriteWav(o.audioOut, error)) {
                std::cerr << "pulpline: " << Escaped(error) << "\n";
                return 2;
            }
            recording = backend.get();
            audio.SetBackend(std::move(backend));
        }
    } else {
#ifdef PULPLINE_HAS_OPENAL
        // No device (a server, CI): the game runs silent.
        auto device = std::make_unique<OpenAlAudioBackend>();
        if (device->Open()) audio.SetBackend(std::move(device));
#endif
    }

    RegisterGameScenes(rt.scenes(), GamePaths{dataDir, assets.string(), levels, themes});

    rt.scenes().LoadScene(0);

    // Autoplayed and replayed runs tell a person how each level went; with --report the lines go to
    // standard error, so that standard output stays one JSON object.
    const bool telling = o.autoplay || replaying;
    LevelLog log(*levels, o.report ? std::cerr : out);
    const LevelHistory& history = rt.Service<LevelHistory>();
    const int lastLevel = levels->empty() ? 0 : levels->back().id;

    int code = 0;
    if (o.headless) {
        // Frames are counted, not times summed, so a run of S seconds is always the same frames.
        const bool limited = o.frames || o.seconds;
        long long frames = HeadlessFrames(o);
        if (o.autoplay && !limited) frames = kAutoplayMaxFrames;
        if (replaying) {
            if (limited && frames > replay.frames)
                std::cerr << "pulpline: " << replayName << " holds " << replay.frames
                          << " frames; the replay stops there\n";
            frames = limited ? std::min(frames, replay.frames) : replay.frames;
        }
        for (long long i = 0; i < frames && !rt.quitRequested(); ++i) {
            rt.Frame(kHeadlessFrameTime);
            audio.Update();
            if (telling) log.Update(history);
            // The set is through once its last level has been won.
            if (o.autoplay && !history.records().empty() && history.records().back().id == lastLevel &&
                history.records().back().won == std::optional<bool>(true))
                break;
        }
        if (telling) log.Summary(history, rt.time().time);
    } else {
#ifdef PULPLINE_HAS_WINDOW
        gl::WindowOptions w;
        w.width = o.windowWidth;
        w.height = o.windowHeight;
        w.frames = o.frames;
        w.seconds = o.seconds;
        w.screenshot = o.screenshot;
        w.qualityStep = o.qualityStep;
        if (!o.inputScript.empty()) w.script = &script;
        if (o.autoplay) w.script = &autopilot;
        code = gl::RunWindow(rt, w);
#else
        std::cerr << "pulpline: built without a window; run with --headless\n";
        code = 2;
#endif
    }
    if (!rt.quitRequested()) rt.Quit();
    audio.Update();
    if (recording && !recording->FinishWav()) {
        std::cerr << "pulpline: cannot finish " << Escaped(o.audioOut) << "\n";
        code = code ? code : 1;
    }
    // The device stops before the runtime's services go.
    audio.SetBackend(nullptr);
    if (!o.recordFile.empty()) {
        std::string error;
        if (!WriteInputRecordFile(o.recordFile, record, error)) {
            std::cerr << "pulpline: " << error << "\n";
            code = code ? code : 1;
        }
    }
    if (o.report) {
        nlohmann::json report = BuildReport(rt);
#ifdef PULPLINE_HAS_WINDOW
        if (!o.headless) report["window"] = WindowReport(gl::CurrentWindowStats());
#endif
        out << report.dump() << std::endl;
    }
    return code;
}

}  // namespace pulpline
