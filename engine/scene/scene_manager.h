// SceneManager: numbered scenes built by registered builder functions. LoadScene is carried out at
// the start of the next frame: every object not kept alive is destroyed, then the builder runs.
// Scene 0 is start-up, scene 1 the main scene.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/scene/scene.h"

namespace pulpline {

struct SceneLoad {
    int scene = 0;
    float at = 0.0f;  // scaled time of the frame it was built in, seconds
};

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    void Register(int number, std::function<void()> builder);
    // Deferred to the beginning of the next frame; the last request of a frame wins.
    void LoadScene(int number);
    bool IsRegistered(int number) const { return builders_.count(number) != 0; }
    // The object's root survives scene loads.
    void KeepAlive(GameObject* object);

    int activeSceneNumber() const { return active_->number(); }
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    const std::vector<SceneLoad>& loads() const { return loads_; }
    bool loadPending() const { return pending_ >= 0; }

    // First component of type T on an active object of the loaded scenes (depth-first, kept-alive
    // objects last).
    template <class T>
    T* FindObjectOfType() const {
        for (const Scene* s : {active_.get(), persistent_.get()})
            for (size_t i = 0; i < s->rootCount(); ++i)
                if (T* t = s->root(i)->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (const Scene* s : {active_.get(), persistent_.get()})
            for (size_t i = 0; i < s->rootCount(); ++i) s->root(i)->GetComponentsInChildren<T>(out, false);
        return out;
    }

    // Frame phase 1.
    void CarryOutPendingLoad(float now);
    // Destroys every object of both scenes (shutdown).
    void DestroyAll();

  private:
    std::map<int, std::function<void()>> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<SceneLoad> loads_;
    int pending_ = -1;
};

}  // namespace pulpline
