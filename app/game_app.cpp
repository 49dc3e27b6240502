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
#include "game/content/main_scene.h"
#include "game/core/level_file.h"
#include "game/core/level_file_reader.h"
#include "game/core/level_history.h"
#include "game/core/text_resources.h"
#include "game/core/theme_file.h"
#include "game/editor/editor_autopilot_input.h"
#include "game/editor/editor_scenes.h"
#include "game/editor/editor_session.h"
#include "game/editor/level_editor.h"
#include "game/generator/endless_mode.h"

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
    // The editor's state while it shows.
    if (const LevelEditor* editor = rt.scenes().FindObjectOfType<LevelEditor>(); editor && editor->session) {
        const LevelEdit& edit = editor->session->edit;
        report["editor"] = {
            {"saved", edit.saved()},
            {"problems", edit.problems()},
            {"fruits", edit.level().fruits.size()},
            {"obstacles", edit.level().obstacles.size()},
            {"status", editor->session->status},
            {"selected", edit.selection() ? nlohmann::json(LevelEdit::SelectionPath(*edit.selection()))
                                          : nlohmann::json()}};
    }
    return report;
}

namespace {

// What a run reads and checks before it touches the data directory, its lock or the saved progress,
// so that a refused run leaves them as they were.
struct RunFiles {
    std::shared_ptr<std::vector<LevelData>> levels = std::make_shared<std::vector<LevelData>>();
    std::shared_ptr<std::vector<ThemeData>> themes = std::make_shared<std::vector<ThemeData>>();
    uint64_t levelSet = 0;
    bool replaying = false;
    InputRecord replay;
    ScriptedInput script;
    std::shared_ptr<EditorSession> editor;  // --edit: the level being edited
};

// The steps below that can refuse a run say why on standard error and return false.

// Levels and themes first: a refused set ends the run before anything else is read.
bool ReadContent(const Options& o, const std::filesystem::path& assets, RunFiles& files) {
    std::vector<std::string> problems;
    if (!o.editFile.empty()) {
        // The editor opens one file the loader takes; its set is that level alone.
        LevelData level;
        std::string text;
        const std::string label = Escaped(o.editFile);
        if (ReadDataFile(o.editFile, label, text, problems) && ParseLevel(text, label, level, problems)) {
            level.source = o.editFile;
            files.levels->push_back(level);
            files.editor = std::make_shared<EditorSession>(LevelEdit(level, o.editFile));
        }
    } else {
        LoadLevelSet(o.levelsDir.empty() ? assets / "levels" : std::filesystem::path(o.levelsDir),
                     *files.levels, problems);
    }
    LoadThemes(assets / "themes.json", *files.themes, problems);
    for (const std::string& line : problems) std::cerr << line << "\n";
    if (!problems.empty()) return false;
    files.levelSet = LevelSetDigest(*files.levels);
    return true;
}

// A replay takes its start, seed and screen from the recording, and refuses one made elsewhere.
bool ReadReplay(const Options& o, RunFiles& files) {
    files.replaying = !o.replayFile.empty();
    if (!files.replaying) return true;
    const InputRecord& replay = files.replay;
    const std::string replayName = Escaped(o.replayFile);
    std::string error;
    if (!ReadInputRecordFile(o.replayFile, files.replay, error)) {
        std::cerr << "pulpline: " << error << "\n";
        return false;
    }
    if (replay.levelSet != LevelSetDigest(*files.levels, replay.version)) {
        std::cerr << "pulpline: " << replayName << ": recorded on another level set than this run's\n";
        return false;
    }
    // The digest may match by chance; a start the set does not hold would play nothing at all.
    if (replay.levelId >= static_cast<int>(files.levels->size())) {
        std::cerr << "pulpline: " << replayName << ": starts on level id " << replay.levelId
                  << ", which this level set does not hold (ids 0 to " << files.levels->size() - 1 << ")\n";
        return false;
    }
    if (o.seedGiven && o.seed != replay.seed) {
        std::cerr << "pulpline: " << replayName << ": recorded with --seed " << replay.seed << ", not "
                  << o.seed << "\n";
        return false;
    }
    if (o.screenGiven && (o.screenWidth != replay.screenWidth || o.screenHeight != replay.screenHeight)) {
        std::cerr << "pulpline: " << replayName << ": recorded on a " << replay.screenWidth << "x"
                  << replay.screenHeight << " screen\n";
        return false;
    }
    return true;
}

// The input script is read whole, and the recording's file must be writable before the run begins.
bool ReadInputFiles(const Options& o, RunFiles& files) {
    if (!o.inputScript.empty()) {
        std::vector<ScriptedEvent> events;
        std::string error;
        if (!ReadInputScriptFile(o.inputScript, events, error)) {
            std::cerr << "pulpline: " << error << "\n";
            return false;
        }
        files.script = ScriptedInput(std::move(events));
    }
    if (!o.recordFile.empty()) {
        std::string error;
        if (!CheckInputRecordFileWritable(o.recordFile, error)) {
            std::cerr << "pulpline: " << error << "\n";
            return false;
        }
    }
    return true;
}

// Where saved progress and analytics go; a replay touches neither unless it is given a data directory
// (`onDisk` false, `dataDir` empty), and the editor never: what it plays is not the player's progress.
bool OpenDataDir(const Options& o, bool replaying, std::string& dataDir, bool& onDisk) {
    onDisk = (!replaying || !o.dataDir.empty()) && o.editFile.empty();
    if (!onDisk) return true;
    std::string noHome;
    dataDir = o.dataDir.empty() ? DefaultDataDir(&noHome) : o.dataDir;
    if (!noHome.empty()) Log::Warning(noHome);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "pulpline: cannot use data directory " << Escaped(dataDir) << ": " << ec.message()
                  << "\n";
        return false;
    }
    return true;
}

RuntimeConfig RunConfig(const Options& o, const RunFiles& files) {
    RuntimeConfig config;
    config.seed = files.replaying ? files.replay.seed : o.seed;
    config.screenWidth = files.replaying ? files.replay.screenWidth : o.screenWidth;
    config.screenHeight = files.replaying ? files.replay.screenHeight : o.screenHeight;
    return config;
}

// Preferences and analytics in the data directory; a replay starts where its recording started.
void ConnectStorage(Runtime& rt, bool onDisk, const std::string& dataDir, const RunFiles& files,
                    const RunSetup& setup) {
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
    if (files.replaying) {
        rt.prefs().SetInts({{TextResources::KEY_GAME_LEVEL_ID, files.replay.levelId},
                            {TextResources::KEY_GAME_LEVEL, files.replay.levelNumber},
                            {TextResources::KEY_GIFT_PROGRESS, files.replay.giftProgress}});
    }
}

// Generated levels follow the shipped set, or any set played with --endless; --endless SEED starts on
// them at once, its first level proven before the run begins.
void ConnectEndless(Runtime& rt, const Options& o, const RunFiles& files) {
    // The editor plays the one level it edits.
    if (files.editor || (!o.levelsDir.empty() && !o.endless)) return;
    EndlessSettings endless;
    endless.enabled = true;
    endless.firstId = static_cast<int>(files.levels->size());
    endless.startSeed = o.endless ? *o.endless : static_cast<uint32_t>(rt.config().seed & kEndlessSeedMask);
    endless.runSeed = rt.config().seed;
    endless.themes = files.themes;
    EndlessMode& mode = rt.Service<EndlessMode>();
    mode.Configure(endless);
    if (o.endless) mode.StartNow(rt.prefs());
}

// Who plays: the input script, the autopilot or a recording, each alone; --record listens to the
// one that plays and writes down what it gave.
struct RunInput {
    explicit RunInput(RunFiles& read) : files(read), replayer(read.replay), editorAutopilot(autopilot) {}

    // The editor's play hands the thumb to the autopilot and back, the designer's keys still heard.
    void SetEditorAutopilot(Runtime& rt, bool on) {
        if (on == (rt.inputSource() == &editorAutopilot)) return;
        if (on) {
            playerInput = rt.inputSource();
            editorAutopilot.SetPlayer(playerInput);
        }
        rt.SetInputSource(on ? &editorAutopilot : playerInput);
    }

    void Connect(Runtime& rt, const Options& o) {
        if (!o.inputScript.empty()) rt.SetInputSource(&files.script);
        if (o.autoplay) rt.SetInputSource(&autopilot);
        if (files.replaying) rt.SetInputSource(&replayer);
        if (o.recordFile.empty()) return;
        Prefs& prefs = rt.prefs();
        record.levelId = prefs.GetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
        record.levelNumber = prefs.GetInt(TextResources::KEY_GAME_LEVEL, 1);
        record.giftProgress = prefs.GetInt(TextResources::KEY_GIFT_PROGRESS, 0);
        record.seed = rt.config().seed;
        record.screenWidth = rt.config().screenWidth;
        record.screenHeight = rt.config().screenHeight;
        record.levelSet = files.levelSet;
        InputSource* playing = nullptr;
        if (o.autoplay) playing = &autopilot;
        if (!o.inputScript.empty()) playing = &files.script;
        recorder.emplace(playing, record);
        rt.SetInputSource(&*recorder);
    }

    RunFiles& files;
    Autopilot autopilot;
    ReplayInput replayer;
    InputRecord record;
    std::optional<RecordingInput> recorder;
    EditorAutopilotInput editorAutopilot;
    InputSource* playerInput = nullptr;
};

// Sound: headless runs never open a device; they record, and write the mix with --audio-out (opened
// once the data folder exists: it may be where the sound goes too). A window without a device (a
// server, CI) runs silent.
bool ConnectAudio(const Options& o, Audio& audio, RecordingAudioBackend*& recording) {
    if (o.headless) {
        if (o.audioOut.empty()) return true;
        auto backend = std::make_unique<RecordingAudioBackend>();
        std::string error;
        if (!backend->WriteWav(o.audioOut, error)) {
            std::cerr << "pulpline: " << Escaped(error) << "\n";
            return false;
        }
        recording = backend.get();
        audio.SetBackend(std::move(backend));
        return true;
    }
#ifdef PULPLINE_HAS_OPENAL
    auto device = std::make_unique<OpenAlAudioBackend>();
    if (device->Open()) audio.SetBackend(std::move(device));
#endif
    return true;
}

// Frames are counted, not times summed, so a run of S seconds is always the same frames.
long long HeadlessRunFrames(const Options& o, const RunFiles& files) {
    const bool limited = o.frames || o.seconds;
    long long frames = HeadlessFrames(o);
    if (o.autoplay && !limited) frames = kAutoplayMaxFrames;
    if (!files.replaying) return frames;
    if (limited && frames > files.replay.frames)
        std::cerr << "pulpline: " << Escaped(o.replayFile) << " holds " << files.replay.frames
                  << " frames; the replay stops there\n";
    return limited ? std::min(frames, files.replay.frames) : files.replay.frames;
}

void PlayHeadless(Runtime& rt, const Options& o, const RunFiles& files, Audio& audio, std::ostream& out) {
    // Autoplayed and replayed runs tell a person how each level went; with --report the lines go to
    // standard error, so that standard output stays one JSON object.
    const bool telling = o.autoplay || files.replaying;
    LevelLog log(*files.levels, o.report ? std::cerr : out);
    const LevelHistory& history = rt.Service<LevelHistory>();
    const int lastLevel = files.levels->empty() ? 0 : files.levels->back().id;
    const long long frames = HeadlessRunFrames(o, files);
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
}

// Returns the exit code.
int PlayInWindow([[maybe_unused]] Runtime& rt, [[maybe_unused]] const Options& o,
                 [[maybe_unused]] RunInput& input) {
#ifdef PULPLINE_HAS_WINDOW
    gl::WindowOptions w;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    w.frames = o.frames;
    w.seconds = o.seconds;
    w.screenshot = o.screenshot;
    w.qualityStep = o.qualityStep;
    if (!o.inputScript.empty()) w.script = &input.files.script;
    if (o.autoplay) w.script = &input.autopilot;
    return gl::RunWindow(rt, w);
#else
    std::cerr << "pulpline: built without a window; run with --headless\n";
    return 2;
#endif
}

// Quits the runtime, then writes what the run leaves behind: the sound, the recording, the report.
// A failure to write turns a clean exit into 1.
int FinishRun(Runtime& rt, const Options& o, Audio& audio, RecordingAudioBackend* recording,
              const InputRecord& record, std::ostream& out, int code) {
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

}  // namespace

int RunGame(const Options& o, std::ostream& out, const RunSetup& setup) {
    if (o.checkLevels) return RunLevelCheck(o, out, std::cerr);
    Log::SetVerbose(o.verbose);
    const std::filesystem::path assets = PULPLINE_ASSET_DIR;
    RunFiles files;
    if (!ReadContent(o, assets, files) || !ReadReplay(o, files) || !ReadInputFiles(o, files)) return 2;
    std::string dataDir;
    bool onDisk = false;
    if (!OpenDataDir(o, files.replaying, dataDir, onDisk)) return 1;

    Runtime rt(RunConfig(o, files));
    ConnectStorage(rt, onDisk, dataDir, files, setup);
    ConnectEndless(rt, o, files);
    RunInput input(files);
    input.Connect(rt, o);
    Audio& audio = rt.Service<Audio>();
    RecordingAudioBackend* recording = nullptr;
    if (!ConnectAudio(o, audio, recording)) return 2;

    GamePaths paths{dataDir, assets.string(), files.levels, files.themes};
    // A recording or a replay is tied to the set as it was read; the editor watches its own file.
    paths.hotReload = !files.replaying && o.recordFile.empty() && !files.editor;
    const std::shared_ptr<GameContent> content = RegisterGameScenes(rt.scenes(), paths);
    if (files.editor) {
        files.editor->saved = setup.levelSaved;
        EditorHooks hooks;
        hooks.autopilot = &input.autopilot;
        hooks.setAutopilot = [&rt, &input](bool on) { input.SetEditorAutopilot(rt, on); };
        RegisterEditorScenes(rt.scenes(), content, files.editor, hooks);
    }
    rt.scenes().LoadScene(files.editor ? kEditorScene : 0);
    int code = 0;
    if (o.headless)
        PlayHeadless(rt, o, files, audio, out);
    else
        code = PlayInWindow(rt, o, input);
    return FinishRun(rt, o, audio, recording, input.record, out, code);
}

}  // namespace pulpline
