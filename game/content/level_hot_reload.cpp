/*
 * Polls the watched level files and swaps each valid rewrite into the shared templates. Update
 * keeps the timer and calls Check, which runs Reload for every file index the watch reports. That
 * index selects both the path and the level id, so the two lists must stay in step.
 */
#include "game/content/level_hot_reload.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/content/level_templates.h"
#include "game/core/level_file.h"
#include "game/core/level_file_reader.h"
#include "game/core/levels_manager.h"

namespace pulpline {

namespace {

std::vector<std::filesystem::path> SourcesOf(const std::vector<LevelData>& levels, std::vector<int>& ids) {
    std::vector<std::filesystem::path> files;
    for (const LevelData& level : levels) {
        // A level without a source is left out of both lists, which keeps files[i] paired with
        // ids[i].
        if (level.source.empty()) continue;
        files.push_back(level.source);
        ids.push_back(level.id);
    }
    return files;
}

}  // namespace

// Reads the member templates_, as the parameter has been moved from by then; member declaration
// order matters here.
LevelSetReload::LevelSetReload(std::shared_ptr<LevelTemplates> templates)
    : templates_(std::move(templates)), watch_(SourcesOf(templates_->levels(), ids_)) {
    replaced_.reserve(ids_.size());
}

// The returned list is a member that the next call clears.
const std::vector<int>& LevelSetReload::Check() {
    replaced_.clear();
    for (size_t file : watch_.Look()) Reload(file);
    return replaced_;
}

void LevelSetReload::Reload(size_t file) {
    const std::filesystem::path& path = watch_.files()[file];
    const int id = ids_[file];
    std::string label;
    for (const LevelData& level : templates_->levels())
        if (level.id == id) label = level.file;
    std::vector<std::string> problems;
    std::string text;
    LevelData level;
    // The id is compared only after reading and parsing succeed: a file that began as level 3 and
    // now says 5 is refused.
    if (ReadDataFile(path, label, text, problems) && ParseLevel(text, label, level, problems) &&
        level.id != id)
        problems.push_back(label + ": id: expected " + std::to_string(id) +
                           ", the id the level had when the game started, found " + std::to_string(level.id));
    if (!problems.empty()) {
        // The last good level stays; the lines say what to fix.
        for (const std::string& line : problems) Log::Error(line);
        problems_ = std::move(problems);
        return;
    }
    level.source = path;
    templates_->Replace(level);
    problems_.clear();
    replaced_.push_back(id);
    Log::Info(label + ": reloaded");
}

void LevelHotReload::Update() {
    if (!reload) return;
    sinceLook_ += Time::unscaledDeltaTime();
    // With 0.1 s frames the look comes on the third, at 0.3 s, and the extra 0.05 s is dropped.
    if (sinceLook_ < kLookInterval) return;
    sinceLook_ = 0.0f;
    const std::vector<int>& replaced = reload->Check();
    if (replaced.empty()) return;
    const LevelsManager* levels = FindObjectOfType<LevelsManager>();
    // Leaving here loses nothing, as Check has already replaced the level in the templates.
    if (!levels || !levels->currentLevelModel) return;
    if (std::find(replaced.begin(), replaced.end(), levels->currentLevelModel->levelID) != replaced.end())
        Runtime::Current()->scenes().LoadScene(1);
}

}  // namespace pulpline
