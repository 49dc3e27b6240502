// Instantiate: deep copies of a template or a live object, with every component's field values.
// References that point inside the copied tree are redirected to the copies (a fruit's reference to
// its own collider holder points at the clone's holder); references outside stay as they are.
#pragma once

#include <unordered_map>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/game_object.h"

namespace pulpline {

// Original object or component -> its copy.
using CloneMap = std::unordered_map<const Object*, Object*>;

class Cloner {
  public:
    // A copy of `original` that belongs to no scene yet (a template).
    static std::unique_ptr<GameObject> CloneTree(const GameObject& original, CloneMap* map = nullptr);
    // Copies `original` under `parent` (nullptr: the active scene's roots), sets the world pose when
    // given, and makes it live.
    static GameObject* InstantiateInScene(const GameObject& original, Transform* parent,
                                          const Vector3* position, const Quaternion* rotation,
                                          CloneMap* map = nullptr);
};

// Clones the object that holds `component` and returns the clone's matching component.
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
    CloneMap map;
    Cloner::InstantiateInScene(*component.gameObject(), parent, nullptr, nullptr, &map);
    auto it = map.find(&component);
    return it == map.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace pulpline
