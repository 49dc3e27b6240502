// Instantiate: deep copies of a template or a live object, with every component's field values.
// References that point inside the copied tree are redirected to the copies (a fruit's reference to
// its own collider holder points at the clone's holder); references outside stay as they are.
#pragma once

#include <unordered_map>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"

namespace pulpline {

// Original object or component -> its copy.
using CloneMap = std::unordered_map<const Object*, Object*>;

class Cloner {
  public:
    // A copy of `original` that belongs to no scene yet (a template).
    static std::unique_ptr<GameObject> CloneTree(const GameObject& original, CloneMap* map = nullptr);
    // Copies `original` under `parent` (nullptr: the active scene's roots), sets the world pose when
    // given, and makes it live. Null when the copy destroyed itself at once while coming alive.
    static GameObject* InstantiateInScene(const GameObject& original, Transform* parent,
                                          const Vector3* position, const Quaternion* rotation);
    // The second half of that: names a copy made by CloneTree "(Clone)", places it and makes it live.
    static GameObject* Place(std::unique_ptr<GameObject> copy, Transform* parent, const Vector3* position,
                             const Quaternion* rotation);
};

// Clones the object that holds `component` and returns the clone's matching component (null when it
// destroyed itself at once while coming alive).
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr) {
    CloneMap map;
    std::unique_ptr<GameObject> copy = Cloner::CloneTree(*component.gameObject(), &map);
    auto it = map.find(&component);
    const Ref<T> result(it == map.end() ? nullptr : static_cast<T*>(it->second));
    Cloner::Place(std::move(copy), parent, nullptr, nullptr);
    return result.get();
}

}  // namespace pulpline
