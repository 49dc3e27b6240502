/*
 * Hands root objects in and out of a scene by unique_ptr, so the list owns each root while it is
 * held there.
 */
#include "engine/scene/scene.h"

#include "engine/object/game_object.h"

namespace pulpline {

// Defined here because deleting the roots needs GameObject's full type.
Scene::~Scene() = default;

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* object) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == object) {
            auto owned = std::move(*it);
            roots_.erase(it);
            return owned;
        }
    }
    return nullptr;
}

}  // namespace pulpline
