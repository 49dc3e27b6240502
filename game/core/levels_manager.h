// LevelsManager: decides which level is played, clones it into the main scene and turns the end of a
// level into saved progress, analytics and the game state change. Levels are template objects in
// levelModels; the saved id picks one at every load of the main scene, so moving on or replaying is a
// scene reload. Progress is saved at the moment of the win, not when the player presses next.
//
// A scene-bound singleton with its own creation step (the first lookup registers it). Build it on an
// inactive object, fill levelModels, then activate it: creation reads the store and spawns the level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/object/ref.h"
#include "engine/ui/text_label.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

class LevelController;
class Transform;

struct LevelModel {
    std::string levelName;
    int levelID = 0;
    Ref<GameObject> levelHolderObj;        // the template in the list, the clone once spawned
    Ref<LevelController> levelController;  // empty in the list
};

class LevelsManager : public Cloneable<LevelsManager, MonoSingleton<LevelsManager>> {
  public:
    std::vector<LevelModel> levelModels;
    Ref<TextLabel> gameLevelTMP;  // "Level {0}", or "Endless {step}"
    Ref<TextLabel> seedTMP;       // on the pause panel: "Seed {0}" for an endless level, else empty
    std::optional<LevelModel> currentLevelModel;
    int overrideCurrentLevel = -1;  // -1..29: play this id instead of the saved one

    void Init() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnLevelFinish(bool playerWin);
    void LevelCompleted();
    void LevelFailed();
    void StopAllLevelProcesses();
    int GetCurrentLevel() const { return currentLevel; }
    Transform* GetCurrentLevelPlayerTransform() const;

    int currentLevelIndexValue() const { return currentLevelIndex; }
    // What the level label reads: "Level 12", or "Endless 3" for a generated level.
    std::string LevelLabel() const;
    // The generated level's seed, for sharing; empty for a level of the set.
    std::string SeedLabel() const;
    bool finished() const { return didFinish; }
    // The shown level number, read by the menus' level label.
    int currentLevel = 1;

  private:
    void SpawnCurrentLevel();
    // Brings the run's record of this level up to date.
    void RecordProgress();
    LevelController* currentController() const;

    int currentLevelIndex = 0;
    bool didFinish = false;
    double levelStartTime_ = 0.0;  // level time counts from here, the same however long the run
    bool recording_ = false;
};

}  // namespace pulpline
