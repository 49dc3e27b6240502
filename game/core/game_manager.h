// GameManager: the game state machine of the main scene — NotStarted, Started, GameOver, GameFinished —
// and what each change shows: the gameplay panel on start, the game-over panel uiDelayTime seconds after
// a loss, the finished panel a level-given delay after a win. Replay and next level both reload the main
// scene. Per-frame play elsewhere asks gameState() and acts only in Started.
//
// A scene-bound singleton with its own creation step: creation erases the preferences store when
// deleteData is set, and registration happens at the first instance() lookup. Build it on an inactive
// object, set its fields, then activate it, so creation sees the scene's values.
#pragma once

#include "game/core/game_state.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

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

  private:
    void DelayedGameOverUI();

    GameState gameState_ = GameState::NotStarted;
};

}  // namespace pulpline
