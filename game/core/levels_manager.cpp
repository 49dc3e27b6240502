/*
 * Carries one level from the saved preferences to its result. Awake reads which level is due and
 * clones its template, Start opens the history record and the clock, and Update refreshes that
 * record each frame until OnLevelFinish stops the level, handles the win or loss and ends the
 * record. Two flags steer this: recording_ is set only once a level has really spawned, and
 * didFinish lets just the first result count.
 */
#include "game/core/levels_manager.h"

#include <algorithm>
#include <string>

#include "engine/object/instantiate.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"
#include "game/core/level_history.h"
#include "game/core/session_manager.h"
#include "game/core/text_resources.h"
#include "game/generator/endless_mode.h"
#include "game/player/player_controller.h"

namespace pulpline {

void LevelsManager::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void LevelsManager::Awake() {
    // Own creation step: no registration here, the first lookup does it.
    Prefs& prefs = Runtime::Current()->prefs();
    // The id picks the template and the number is what the player sees; they are stored apart
    // because the id can wrap while the number keeps rising. An override replaces the id alone:
    // with override 4 and a saved number of 12, level id 4 plays as "Level 12".
    currentLevelIndex =
        overrideCurrentLevel >= 0 ? overrideCurrentLevel : prefs.GetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
    currentLevel = prefs.GetInt(TextResources::KEY_GAME_LEVEL, 1);
    if (gameLevelTMP) gameLevelTMP->text = LevelLabel();
    if (seedTMP) seedTMP->text = SeedLabel();
    SpawnCurrentLevel();
}

void LevelsManager::SpawnCurrentLevel() {
    const LevelModel* entry = nullptr;
    for (const LevelModel& m : levelModels)
        if (m.levelID == currentLevelIndex) {
            entry = &m;
            break;
        }
    // With no matching template currentLevelModel stays empty, so Start returns early, recording_
    // stays false and nothing is logged or recorded.
    if (!entry || !entry->levelHolderObj) return;
    // The level's random streams (crab strikes, shuffles, juice) start from its own seed before any of
    // its parts wakes, so its play does not depend on the levels played before it.
    Runtime* rt = Runtime::Current();
    Random::InitState(LevelHistory::LevelSeed(rt->config().seed, entry->levelID,
                                              rt->Service<LevelHistory>().Begun(entry->levelID)));
    GameObject* clone = Cloner::InstantiateInScene(*entry->levelHolderObj, transform(), nullptr, nullptr);
    if (!clone) return;
    // Filled only after cloning has returned, so code that runs during the clone's creation still
    // finds no current level.
    LevelModel spawned;
    spawned.levelHolderObj = clone;
    spawned.levelController = clone->GetComponent<LevelController>();
    spawned.levelID = entry->levelID;
    currentLevelModel = spawned;
}

void LevelsManager::Start() {
    if (!currentLevelModel) return;
    if (SessionManager* session = SessionManager::Instance()) session->LogGameStarted(currentLevel, 0);
    const LevelController* level = currentController();
    Runtime::Current()->Service<LevelHistory>().Begin(
        currentLevelIndex, currentLevel, level ? static_cast<int>(level->fruitElementsConfigs.size()) : 0);
    levelStartTime_ = Time::timeAsDouble();
    // Set last, since Update and OnDestroy touch the history only when this is true. It is not
    // cleared on a finish, so Close also follows a record that End has handled.
    recording_ = true;
}

void LevelsManager::Update() {
    if (recording_ && !didFinish) RecordProgress();
}

void LevelsManager::OnDestroy() {
    if (recording_) Runtime::Current()->Service<LevelHistory>().Close();
}

void LevelsManager::RecordProgress() {
    LevelRecord* record = Runtime::Current()->Service<LevelHistory>().current();
    if (!record) return;
    record->seconds = static_cast<float>(Time::timeAsDouble() - levelStartTime_);
    const LevelController* level = currentController();
    if (!level) return;
    record->squeezed = level->squeezedObjectCount;
    // Time and squeezed count are overwritten, but the rope length keeps its peak: lengths of 4, 7
    // and 5 leave 7. If the player or rope is gone, the last peak stands.
    if (const PlayerController* player = level->playerController.get())
        if (const Rope* rope = player->rope.get())
            record->ropeLength = std::max(record->ropeLength, rope->restLength());
}

LevelController* LevelsManager::currentController() const {
    return currentLevelModel ? currentLevelModel->levelController.get() : nullptr;
}

void LevelsManager::OnLevelFinish(bool playerWin) {
    if (didFinish) return;
    if (recording_) RecordProgress();
    // Set before the level is stopped, so a second result raised by the steps below returns at
    // once.
    didFinish = true;
    StopAllLevelProcesses();
    if (playerWin)
        LevelCompleted();
    else
        LevelFailed();
    if (recording_) {
        LevelHistory& history = Runtime::Current()->Service<LevelHistory>();
        if (LevelRecord* record = history.current()) {
            // The count is read again because completing or failing the level ran after the first
            // reading and may have changed it.
            const LevelController* level = currentController();
            if (level) record->squeezed = level->squeezedObjectCount;
        }
        history.End(playerWin);
    }
}

void LevelsManager::LevelCompleted() {
    Prefs& prefs = Runtime::Current()->prefs();
    int next = currentLevelIndex + 1;
    EndlessMode* endless = Runtime::Current()->FindService<EndlessMode>();
    // The next id and the next number go to the file in one write, before anything else of the win: a
    // kill between two writes would leave the number one behind the id for good. An endless level's
    // seed goes with them, proven before it is saved.
    if (endless && endless->IsEndlessId(next)) {
        // The id is taken from the returned level's step, not from next, so the saved id and seed
        // describe the same level.
        const EndlessLevel& level = endless->ProvenNext();
        currentLevelIndex = endless->IdOf(level.step);
        prefs.SetInts({{TextResources::KEY_GAME_LEVEL_ID, currentLevelIndex},
                       {TextResources::KEY_GAME_LEVEL, currentLevel + 1},
                       {TextResources::KEY_ENDLESS_SEED, static_cast<int>(level.seed)}});
    } else {
        // Past the last template the set starts over: with 30 levels, winning id 29 gives 30,
        // which becomes 0, while the shown number still goes up by one. The test relies on ids
        // running from 0 without gaps.
        if (next >= static_cast<int>(levelModels.size())) next = 0;
        currentLevelIndex = next;
        prefs.SetInts({{TextResources::KEY_GAME_LEVEL_ID, currentLevelIndex},
                       {TextResources::KEY_GAME_LEVEL, currentLevel + 1}});
    }
    // Still the level just won, because the lookup goes through currentLevelModel and not the id
    // advanced above.
    LevelController* level = currentController();
    if (level) level->LevelCompleted();
    if (SessionManager* session = SessionManager::Instance())
        session->LogGameEnded(currentLevel, true, level ? level->GetFruitsExplodedCount() : 0.0f, 0.0f);
    // Raised only now, so the analytics call reports the number of the level that was won.
    currentLevel += 1;
}

// Leaves the id, the number and the store untouched, so the next scene load brings the same level
// back.
void LevelsManager::LevelFailed() {
    if (GameManager* game = GameManager::instance()) game->GameOver();
    LevelController* level = currentController();
    if (SessionManager* session = SessionManager::Instance())
        session->LogGameEnded(currentLevel, false, level ? level->GetFruitsExplodedCount() : 0.0f, 0.0f);
}

void LevelsManager::StopAllLevelProcesses() {
    if (LevelController* level = currentController()) level->StopAllProcesses();
}

std::string LevelsManager::LevelLabel() const {
    const EndlessMode* endless = Runtime::Current()->FindService<EndlessMode>();
    if (endless && endless->IsEndlessId(currentLevelIndex))
        return "Endless " + std::to_string(endless->StepOf(currentLevelIndex));
    return "Level " + std::to_string(currentLevel);
}

std::string LevelsManager::SeedLabel() const {
    const EndlessMode* endless = Runtime::Current()->FindService<EndlessMode>();
    const EndlessLevel* level = endless ? endless->Current() : nullptr;
    // Both tests are needed: the endless service can hold a current level while a level of the set
    // is being played.
    if (!level || !endless->IsEndlessId(currentLevelIndex)) return "";
    return "Seed " + std::to_string(level->seed);
}

Transform* LevelsManager::GetCurrentLevelPlayerTransform() const {
    LevelController* level = currentController();
    if (!level || !level->playerController) return nullptr;
    return level->playerController->transform();
}

}  // namespace pulpline
