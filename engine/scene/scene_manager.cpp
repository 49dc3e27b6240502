#include "engine/scene/scene_manager.h"

#include "engine/log/log.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"

namespace pulpline {

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>(-1)), persistent_(std::make_unique<Scene>(-2)) {}

SceneManager::~SceneManager() = default;

void SceneManager::Register(int number, std::function<void()> builder) {
    builders_[number] = std::move(builder);
}

void SceneManager::LoadScene(int number) {
    if (!IsRegistered(number)) {
        Log::Error("Scene " + std::to_string(number) + " is not registered; load ignored.");
        return;
    }
    pending_ = number;
}

void SceneManager::KeepAlive(GameObject* object) {
    if (!object || !object->live()) return;
    GameObject* root = object->transform()->root()->gameObject();
    if (root->scene() == persistent_.get()) return;
    if (root->teardown_ != GameObject::Teardown::None) {
        Log::Error("Cannot keep alive an object that is being destroyed: " + root->name());
        return;
    }
    auto owned = root->scene()->TakeRoot(root);
    if (!owned) return;
    persistent_->AddRoot(std::move(owned));
    root->SetSceneRecursive(persistent_.get());
}

// True when it destroyed anything.
static bool DestroyRoots(Scene& scene) {
    Runtime* rt = Runtime::Current();
    bool any = false;
    // OnDestroy may create or destroy other roots; take them one at a time from the front. A root an
    // outer teardown is already destroying stays for that call to finish, so step past it.
    for (size_t i = 0; i < scene.rootCount();) {
        GameObject* root = scene.root(i);
        rt->DestroyImmediate(root);
        if (i < scene.rootCount() && scene.root(i) == root)
            ++i;
        else
            any = true;
    }
    return any;
}

void SceneManager::CarryOutPendingLoad(float now) {
    if (pending_ < 0) return;
    const int number = pending_;
    pending_ = -1;
    DestroyRoots(*active_);
    active_ = std::make_unique<Scene>(number);
    loads_.push_back({number, now});
    builders_[number]();
}

void SceneManager::DestroyAll() {
    pending_ = -1;
    // A kept-alive object's OnDestroy may create objects in the active scene: go round until both are empty.
    for (;;) {
        const bool fromActive = DestroyRoots(*active_);
        const bool fromPersistent = DestroyRoots(*persistent_);
        if (!fromActive && !fromPersistent) break;
    }
}

}  // namespace pulpline
