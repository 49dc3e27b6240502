// GameManager: the game state machine of the main scene — NotStarted, Started, GameOver, GameFinished —
// and what each change shows: the gameplay panel on start, the game-over panel uiDelayTime seconds after
// a loss, the finished panel a level-given delay after a win. Replay and next level both reload the main
// scene. Per-frame play elsewhere asks gameState() and acts only in Started.
//
// A scene-bound singleton with its own creation step: creation erases the preferences store when
// deleteData is set, and registration happens at the first instance() lookup. Build it on an inactive
// object, set its fields, then activate it, so creation sees the scene's values.
#pragma once

#include "engine/object/ref.h"
#include "game/core/game_state.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

class LevelsManager;

class GameManager : public Cloneable<GameManager, MonoSingleton<GameManager>> {
  public:
    int mainSceneId = 0;       // 0..1: the scene loaded to play the next level or replay
    bool deleteData = false;   // erase every stored key at creation (a clean start for testing)
    float uiDelayTime = 3.0f;  // 0..4 seconds between a loss and the game-over panel
    // Start the game before the first frame. A scene whose camera counts down first clears it, so that
    // the countdown's end starts the game and no input is taken before "GO!".
    bool startOnFirstFrame = true;

    GameState gameState() const { return gameState_; }

    void Init() override;
    void Awake() override;
    void Start() override;

    // NotStarted / GameOver / GameFinished -> Started, with the gameplay panel; ignored in Started.
    void StartGame();
    // Started -> GameOver; the game-over panel follows after uiDelayTime. Ignored outside Started.
    void GameOver();
    // Started -> GameFinished; the finished panel follows after levelMenuDelay seconds. Ignored outside
    // Started.
    void GameFinished(float levelMenuDelay);
    // Stops every frame task and reloads scene mainSceneId.
    void PlayNextLevel();

    // Pause, on top of the states: game time stands still (time scale 0, so no fixed step, timed call,
    // task wait, tween, particle or animation advances), the player takes no steering and gameplay
    // sounds hold. Only a level still counting down or being played pauses: one that has ended (won,
    // lost, or a gift opened) stays ended. False when refused.
    bool Pause();
    // Time runs again from where it stood; ignored when not paused.
    void Resume();
    bool paused() const { return paused_; }
    bool CanPause() const;
    // From a pause: plays the level again from its start (time runs again, the main scene reloads).
    // Nothing is saved, so the stored level, the one being played, is the one that loads. Ignored
    // when not paused.
    void RestartLevel();

    // A scene unloaded while paused leaves time running.
    void OnDestroy() override;

  private:
    void DelayedGameOverUI();

    GameState gameState_ = GameState::NotStarted;
    bool paused_ = false;
    float timeScaleBeforePause_ = 1.0f;
    mutable Ref<LevelsManager> levels_;
    mutable bool levelsLookedUp_ = false;
};

}  // namespace pulpline
