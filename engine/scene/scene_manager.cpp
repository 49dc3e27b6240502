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
    auto owned = root->scene()->TakeRoot(root);
    if (!owned) return;
    persistent_->AddRoot(std::move(owned));
    root->SetSceneRecursive(persistent_.get());
}

static void DestroyRoots(Scene& scene) {
    Runtime* rt = Runtime::Current();
    // OnDestroy may create or destroy other roots; take them one at a time from the front.
    while (scene.rootCount() > 0) rt->DestroyImmediate(scene.root(0));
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
    DestroyRoots(*active_);
    DestroyRoots(*persistent_);
}

}  // namespace pulpline
