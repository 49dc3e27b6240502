// Scene: the root objects of one loaded scene. The runtime holds the active scene and a persistent
// scene for objects kept alive across loads.
#pragma once

#include <memory>
#include <vector>

namespace pulpline {

class GameObject;

class Scene {
  public:
    explicit Scene(int number) : number_(number) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int number() const { return number_; }
    size_t rootCount() const { return roots_.size(); }
    GameObject* root(size_t i) const { return roots_[i].get(); }

  private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class Runtime;
    friend class Cloner;

    void AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);

    int number_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace pulpline
