// GameObject: a named scene object with a layer (0-31), an active flag, a Transform (always its first
// component), its other components and its children. An object in a scene is "live" and gets
// lifecycle calls; an object outside every scene is a template (a prefab) and gets none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/object.h"

namespace pulpline {

class Scene;

class GameObject final : public Object {
  public:
    // A new live object in the active scene (or under `parent`, in its scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // A new template object, outside every scene; the caller owns it.
    static std::unique_ptr<GameObject> CreateTemplate(std::string name);

    explicit GameObject(std::string name);
    ~GameObject() override;

    Transform* transform() const;
    int layer() const { return layer_; }
    void set_layer(int layer);  // clamped to 0..31
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // Live when it belongs to a scene.
    Scene* scene() const { return scene_; }
    bool live() const { return scene_ != nullptr; }

    // Null when the new component destroyed itself at once in its own Awake or OnEnable.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->template LearnType<T>();
        T* raw = owned.get();
        return Attach(std::move(owned)) ? raw : nullptr;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && live()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (child)
                if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && live()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_)
            if (child) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const;

    // Components in the order they were added (the Transform first).
    size_t componentCount() const { return components_.size(); }
    Component* componentAt(size_t i) const { return components_[i].get(); }

  private:
    friend class Transform;
    friend class Runtime;
    friend class Scene;
    friend class SceneManager;
    friend class Cloner;

    // Where an object stands in a DestroyImmediate: its components are being switched off (it still reads
    // active meanwhile), then they get OnDestroy. Only one that leaves a dying parent while its
    // components are being switched off escapes; it lives on as an ordinary object.
    enum class Teardown : uint8_t { None, SwitchingOff, Destroying };

    // False when the component no longer exists once its Awake and OnEnable have run.
    bool Attach(std::unique_ptr<Component> component);
    // Activation walks parent before children; deactivation walks children first, in reverse.
    void Activate();
    void Deactivate();
    void RefreshActiveInHierarchy();
    void SetSceneRecursive(Scene* scene);
    void CompactComponents();
    std::unique_ptr<GameObject> DetachChild(GameObject* child);

    // Teardown steps (Runtime::DestroyImmediate), over this object and everything under it.
    void BeginTeardown();
    // Switches off every component not yet reached, children first, in reverse; each is then off for good.
    void Retire();
    bool HasUnretired() const;
    void MarkDestroying();
    bool HasOnDestroyDue() const;
    // Back to an ordinary object after leaving a dying parent (nested teardowns keep theirs).
    void LeaveTeardown();
    // A new child joins its parent's teardown.
    void JoinTeardownOf(const GameObject* parent);

    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    bool needsCompact_ = false;
    Teardown teardown_ = Teardown::None;
    bool destroyTarget_ = false;  // DestroyImmediate was called on this very object and is under way
};

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace pulpline
