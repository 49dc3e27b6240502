/*
 * Measures how playable levels are by having the autopilot play them headless and turning each run
 * into one table row. Levels of a set are played here, one runtime per level, while generated
 * levels reuse the record and statistics of the proof that let them be offered. Both become the
 * same LevelCheckRow and are scored by the same formula, so the rows can be compared.
 * RunLevelCheck picks the source, prints the table on one stream and the verdict on the other, and
 * turns the result into the exit code.
 */
#include "app/level_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

#include "engine/log/escaped.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/autopilot/autopilot.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/level_history.h"
#include "game/core/text_resources.h"
#include "game/core/theme_file.h"
#include "game/generator/endless_mode.h"

namespace pulpline {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// At 1/60 s a frame this is 10800 frames. A run that reaches it without an outcome leaves the row
// neither won nor ended.
constexpr long long kMaxFrames = 60LL * 180;  // three minutes of play for one level is a failure

std::string Fixed(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

// A proven endless level's row, from its proof.
LevelCheckRow EndlessRow(const EndlessLevel& level) {
    LevelCheckRow row;
    row.id = level.data.id;
    row.name = level.data.name + " (seed " + std::to_string(level.seed) + ")";
    row.maxRope = level.data.maxRopeLength;
    // Without a record the row keeps its defaults and reads as an unfinished run.
    if (level.record) {
        row.won = level.record->won.value_or(false);
        row.ended = level.record->won.has_value();
        row.seconds = level.record->seconds;
        row.ropeUsed = level.record->ropeLength;
    }
    row.path = level.stats.pathLength;
    row.plans = level.stats.plans;
    row.fruits = static_cast<int>(level.data.fruits.size());
    row.plannedRope = level.stats.plannedRope;
    // A negative clearance in a row means there is no obstacle, so a negative measurement is
    // raised to 0. A value of -0.2 then scores the full danger instead of none.
    if (!level.data.obstacles.empty()) row.clearance = std::max(0.0f, level.stats.minRopeClearance);
    row.difficulty = LevelDifficulty(row);
    return row;
}

LevelCheckRow PlayOnce(const LevelData& level, const GamePaths& paths, uint64_t seed) {
    LevelCheckRow row;
    row.id = level.id;
    row.name = level.name;
    row.maxRope = level.maxRopeLength;
    RuntimeConfig config;
    config.seed = seed;
    Runtime rt(config);
    // A fresh player on this level: nothing saved, nothing read from disk.
    rt.SetPrefs(std::make_unique<Prefs>());
    // Set before LoadScene, so that a scene reading them as it loads finds this level. Level 0 is
    // stored as 0 under the first key and as 1 under the second.
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL_ID, level.id);
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, level.id + 1);
    Autopilot pilot;
    pilot.measureRope = true;
    rt.SetInputSource(&pilot);
    RegisterGameScenes(rt.scenes(), paths);
    rt.scenes().LoadScene(0);
    const LevelHistory& history = rt.Service<LevelHistory>();
    for (long long i = 0; i < kMaxFrames; ++i) {
        rt.Frame(kFrameTime);
        // won is an optional, so this asks whether the outcome is known, not whether it is a win:
        // a loss ends the loop too. The front record is the first try, and later ones are not
        // looked at.
        if (!history.records().empty() && history.records().front().won) break;
    }
    if (!history.records().empty()) {
        const LevelRecord& r = history.records().front();
        row.won = r.won.value_or(false);
        row.ended = r.won.has_value();
        row.seconds = r.seconds;
        row.ropeUsed = r.ropeLength;
    }
    row.path = pilot.stats().pathLength;
    row.plans = pilot.stats().plans;
    row.fruits = static_cast<int>(level.fruits.size());
    row.plannedRope = pilot.stats().plannedRope;
    if (!level.obstacles.empty()) row.clearance = std::max(0.0f, pilot.stats().minRopeClearance);
    row.difficulty = LevelDifficulty(row);
    // pilot is declared after rt and so destroyed before it, while rt holds it as input source.
    // The run is ended while both still exist.
    rt.Quit();
    return row;
}

}  // namespace

// Example: 30 s, a path of 40 with 4 fruits, clearance 0.75, planned rope 13 against a cap of 10
// and 3 plans give 3.0 + 0.5 + 1.5 + 1.0 + 1.0 = 7.0.
float LevelDifficulty(const LevelCheckRow& r) {
    const float time = 0.1f * r.seconds;
    const float walk = 0.05f * r.path / static_cast<float>(std::max(1, r.fruits));
    // Falls from 3 at clearance 0 to nothing at 1.5 and beyond; a level without obstacles adds
    // nothing.
    const float danger = r.clearance < 0.0f ? 0.0f : 3.0f * std::clamp(1.0f - r.clearance / 1.5f, 0.0f, 1.0f);
    // The plan's taut rope against the cap: the rope stretches up to 1 / strain floor (about 1.67x) past
    // its cap, and the nearer a plan comes to that, the less a detour can be afforded.
    const float need = r.maxRope > 0.0f ? r.plannedRope / r.maxRope : 1.0f;
    // A plan within the cap adds nothing, and one at 1.6 times the cap or more adds the full 2. A
    // level without a cap gets need 1 and so adds nothing.
    const float tight = 2.0f * std::clamp((need - 1.0f) / 0.6f, 0.0f, 1.0f);
    // The first plan is not a re-plan, and a run that never planned counts as 0, not -1.
    const float replans = 0.5f * static_cast<float>(std::max(0, r.plans - 1));
    return time + walk + danger + tight + replans;
}

bool CheckLevelSet(const std::string& dir, uint64_t seed, std::vector<LevelCheckRow>& rows,
                   std::vector<std::string>& problems) {
    const std::filesystem::path assets = PULPLINE_ASSET_DIR;
    auto levels = std::make_shared<std::vector<LevelData>>();
    auto themes = std::make_shared<std::vector<ThemeData>>();
    LoadLevelSet(dir.empty() ? assets / "levels" : std::filesystem::path(dir), *levels, problems);
    LoadThemes(assets / "themes.json", *themes, problems);
    // Tested after both loads, so the caller sees the problems of levels and themes together. The
    // list must come in empty, since an older entry would refuse the set. On refusal rows is left
    // as it was.
    if (!problems.empty()) return false;
    const GamePaths paths{"", assets.string(), levels, themes};
    rows.clear();
    for (const LevelData& level : *levels) rows.push_back(PlayOnce(level, paths, seed));
    return true;
}

bool CheckEndless(int count, uint64_t seed, std::vector<LevelCheckRow>& rows, EndlessTally& tally,
                  std::vector<std::string>& problems) {
    const std::filesystem::path assets = PULPLINE_ASSET_DIR;
    std::vector<LevelData> set;
    auto themes = std::make_shared<std::vector<ThemeData>>();
    LoadLevelSet(assets / "levels", set, problems);
    LoadThemes(assets / "themes.json", *themes, problems);
    if (!problems.empty()) return false;
    EndlessSettings settings;
    settings.enabled = true;
    // The shipped set is loaded here for its size: generated ids go on where its ids end, so after
    // 30 levels the first one is 30.
    settings.firstId = static_cast<int>(set.size());
    // Masked before it is narrowed to 32 bits, while runSeed keeps the full value.
    settings.startSeed = static_cast<uint32_t>(seed & kEndlessSeedMask);
    settings.runSeed = seed;
    settings.themes = themes;
    settings.measureRope = true;
    EndlessMode endless;
    endless.Configure(settings);
    rows.clear();
    // Level after level as the game offers them: each step from the seed after the last one offered.
    int id = -1;
    uint32_t at = 0;
    for (int i = 0; i < count; ++i) {
        // Each round reports the level last offered, then takes the next proven one. The row and
        // the id and seed for the following round are read from it before endless moves on.
        endless.Playing(id, at);
        const EndlessLevel& level = endless.ProvenNext();
        rows.push_back(EndlessRow(level));
        id = endless.IdOf(level.step);
        at = level.seed;
    }
    tally.tried = endless.tried();
    tally.discarded = endless.discarded();
    return true;
}

int RunLevelCheck(const Options& o, std::ostream& out, std::ostream& err) {
    Log::SetVerbose(o.verbose);
    const std::string dir = !o.checkLevelsDir.empty() ? o.checkLevelsDir : o.levelsDir;
    std::vector<LevelCheckRow> rows;
    std::vector<std::string> problems;
    EndlessTally tally;
    // The parser holds the endless count to 2147483647, so the cast to int cannot overflow.
    if (o.endless ? !CheckEndless(static_cast<int>(*o.endless), o.seed, rows, tally, problems)
                  : !CheckLevelSet(dir, o.seed, rows, problems)) {
        for (const std::string& p : problems) err << p << "\n";
        return 2;
    }
    out << "| id | name | won first try | seconds | path walked | rope used / max | closest danger | "
           "re-plans "
           "| difficulty |\n"
        << "|---:|---|---|---:|---:|---:|---:|---:|---:|\n";
    int failed = 0;
    for (const LevelCheckRow& r : rows) {
        out << "| " << r.id << " | " << Escaped(r.name) << " | "
            << (r.won     ? "yes"
                : r.ended ? "no (lost)"
                          : "no (unfinished)")
            << " | " << Fixed(r.seconds, 1) << " | " << Fixed(r.path, 1) << " | " << Fixed(r.ropeUsed, 1)
            << " / " << Fixed(r.maxRope, 1) << " | "
            << (r.clearance < 0.0f ? std::string("-") : Fixed(r.clearance, 2)) << " | "
            << std::max(0, r.plans - 1) << " | " << Fixed(r.difficulty, 1) << " |\n";
        if (!r.won) ++failed;
    }
    // Flushed before the verdict goes to err, so the table comes first when both streams share a
    // terminal.
    out.flush();
    // A set should not step back: a level easier than the one two before it is worth a look. Generated
    // levels wander from one to the next; their difficulty is to rise over the steps, ten at a time.
    if (o.endless) {
        err << "pulpline: mean difficulty by steps:";
        // 25 rows give the groups 1-10, 11-20 and 21-25, and the last mean is divided by 5, not
        // 10.
        for (size_t from = 0; from < rows.size(); from += 10) {
            const size_t to = std::min(rows.size(), from + 10);
            float sum = 0.0f;
            for (size_t i = from; i < to; ++i) sum += rows[i].difficulty;
            err << (from ? "," : "") << " " << from + 1 << "-" << to << " "
                << Fixed(sum / static_cast<float>(to - from), 1);
        }
        err << "\n";
    }
    // These notes do not change the exit code; only levels that were not won do.
    for (size_t i = 2; i < rows.size() && !o.endless; ++i)
        if (rows[i].difficulty < rows[i - 2].difficulty)
            err << "pulpline: note: level " << rows[i].id << " (difficulty " << Fixed(rows[i].difficulty, 1)
                << ") is easier than level " << rows[i - 2].id << " (" << Fixed(rows[i - 2].difficulty, 1)
                << ")\n";
    for (const LevelCheckRow& r : rows)
        if (!r.won)
            err << "pulpline: level " << r.id << " (\"" << Escaped(r.name)
                << "\") was not won on its first try: "
                << (r.ended ? "the rope was cut" : "no win within 180 s of play") << "\n";
    if (o.endless) {
        const int offered = static_cast<int>(rows.size());
        err << "pulpline: " << offered << " generated levels offered, " << tally.discarded << " of "
            << tally.tried << " tried discarded ("
            << Fixed(tally.tried
                         ? 100.0f * static_cast<float>(tally.discarded) / static_cast<float>(tally.tried)
                         : 0.0f,
                     1)
            << " %)\n";
    }
    if (failed) return 1;
    err << "pulpline: all " << rows.size() << " levels won on their first try\n";
    return 0;
}

}  // namespace pulpline
