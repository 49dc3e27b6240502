// MonoSingleton<T>: the base of every manager component. A type T derived from it has at most one
// registered instance, reached through T::instance(): the lookup returns the registered one, else finds
// an active T in the loaded scenes, else creates a temporary one (with a warning), and calls T's one-time
// Init() the first time any path registers an instance. Each concrete T has its own class-wide values.
//
// Declaring a manager:
//   class MenuManager : public Cloneable<MenuManager, MonoSingleton<MenuManager>> {
//   public:
//       void Init() override {            // scene-bound, as every manager is
//           persistOnSceneLoad = false;
//           MonoSingleton::Init();
//       }
//   };
// Registration on creation runs in the base's Awake. A type that defines its own creation step
// overrides Awake() and does not call the base: its registration, duplicate guard and persistence then
// do not run, and its first lookup registers it. Types overriding OnApplicationQuit call the base's.
//
//   own creation step (override Awake): LevelsManager, GroundArrowTutorialController, CameraController,
//       EffectsManager, GameManager, SplashPool, FruitExplosionsManager
//   base registration (leave Awake alone): CoroutineUtils, TextWritingEffect,
//       TutorialArrowStepController, MenuManager, ElementsManager, ThemeManager
#pragma once

#include <string>

#include "engine/log/log.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/object.h"
#include "engine/object/ref.h"
#include "engine/scene/runtime.h"
#include "engine/scene/runtime_local.h"

namespace pulpline {

template <class T>
class MonoSingleton : public Component {
  public:
    // The registered instance (searched for, or created as a temporary, when absent). Null only when
    // even the temporary could not be made.
    static T* instance();
    // True once a lookup had to create a temporary instance; never set back.
    static bool isTemporaryInstance() { return *isTemporaryInstance_; }

    // Whether registration on creation keeps the instance's object alive across scene loads.
    static inline bool persistOnSceneLoad = true;

    // One-time initialisation, at most once per type and run. The base does nothing.
    virtual void Init() {}

    // Registration on creation (types with their own creation step override this).
    void Awake() override { RegisterOnCreation(); }
    // At quit the registered instance becomes absent.
    void OnApplicationQuit() override { *m_Instance = nullptr; }

  protected:
    MonoSingleton() = default;
    MonoSingleton(const MonoSingleton&) = default;

    void RegisterOnCreation();

  private:
    static Ref<T> CreateTemporary(const std::string& name);

    // A destroyed instance reads empty, so it counts as absent. One of each per runtime: a runtime run
    // inside the game's (the endless mode's proofs) has managers of its own.
    static inline RuntimeLocal<Ref<T>> m_Instance;
    static inline RuntimeLocal<bool> isTemporaryInstance_{false};
    // Never reset during a run, also not across scene loads: Init runs once per type.
    static inline RuntimeLocal<bool> _isInitialized{false};
};

template <class T>
T* MonoSingleton<T>::instance() {
    if (T* registered = m_Instance->get()) return registered;
    if (Runtime::Current()) *m_Instance = FindObjectOfType<T>();
    if (!*m_Instance) {
        const std::string name = TypeName<T>();
        Log::Warning("No instance of " + name + ", a temporary one is created.");
        *isTemporaryInstance_ = true;
        *m_Instance = CreateTemporary(name);
        if (!*m_Instance) {
            Log::Error("Problem during the creation of " + name);
            return nullptr;
        }
    }
    if (!*_isInitialized) {
        *_isInitialized = true;
        (*m_Instance)->Init();
    }
    return m_Instance->get();
}

template <class T>
Ref<T> MonoSingleton<T>::CreateTemporary(const std::string& name) {
    if (!Runtime::Current()) return {};
    GameObject* holder = GameObject::Create("Temp Instance of " + name);
    Ref<GameObject> alive(holder);
    holder->AddComponent<T>();
    // The component's own Awake may have destroyed it (or its object); ask again rather than trust
    // the pointer AddComponent handed back.
    return alive ? Ref<T>(alive->template GetComponent<T>()) : Ref<T>();
}

template <class T>
void MonoSingleton<T>::RegisterOnCreation() {
    T* self = static_cast<T*>(this);
    if (!*m_Instance) {
        *m_Instance = self;
    } else if (m_Instance->get() != self) {
        Log::Error("Another instance of " + TypeName<T>() + " is already exist! Destroying self...");
        // The component only, at once; AddComponent then hands its caller null.
        DestroyImmediate(static_cast<Component*>(this));
        return;
    }
    if (*_isInitialized) return;
    *_isInitialized = true;
    (*m_Instance)->Init();
    if (persistOnSceneLoad && gameObject() && Runtime::Current())
        Runtime::Current()->scenes().KeepAlive(gameObject());
}

}  // namespace pulpline
