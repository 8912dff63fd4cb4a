#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Entity.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/RuntimeInstance.h"
#include "engine/Time.h"

namespace engine {

class PhysicsScene;
class Input;
class SeatRegistry;
class UiSystem;
class AudioSystem;
namespace remote {
class PhoneSeats;
}

// `c` as a T, or null. The runtime's searches (FindAll) look at every component of the
// level, often every frame, and a failed dynamic_cast walks the class tree
// comparing names: the answer for each class of component is kept (per
// thread, since runtimes may run side by side), keyed by its type's record.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    thread_local std::unordered_map<const std::type_info*, bool> known;
    const std::type_info* type = &typeid(*c);
    auto it = known.find(type);
    if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
    return it->second ? dynamic_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// Builds the entities of a scene into the runtime.
using SceneBuilder = std::function<void(Runtime&)>;
// Builds one instance of a template at the origin and returns its root.
using TemplateBuilder = std::function<Entity&(Runtime&)>;

// Draws the scene after the frame's updates. The null backend draws nothing.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void Render(Runtime& runtime) = 0;
};

// The backend of --headless, the simulator and the tests: no window, and
// nothing is drawn.
class NullRenderBackend : public RenderBackend {
 public:
  void Render(Runtime& /*runtime*/) override {}
};

// Owns the entities of the running scene and runs the frame:
//   1. Starts that are due, then what phones sent, the input events and
//      the seat presses that came since the last frame, in order;
//   2. the physics steps the scaled time owes (0.02 s each, none while the
//      time scale is 0): every FixedUpdate, the physics step, then the
//      trigger contacts that began in it. While a seat press waits for its
//      step and none is owed, the step that falls due before the next frame
//      runs now, early by less than a frame;
//   3. due Starts of anything created by step 2, then every Update;
//   4. routines whose wait is over (scaled or real seconds, next frame);
//   5. the overlay's layout and focus, then rendering (with a backend);
//   6. end-of-frame routines;
//   7. a requested scene load, then the frees of everything destroyed;
//   8. the frame's sound changes go to the audio backend.
// Before step 1 the audio system learns where every voice got to in the real
// time since the previous frame.
class Runtime {
 public:
  // A new runtime becomes the current one.
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime whose game singletons `instance` fields read: the one that is
  // stepping, loading a scene or creating entities, else the one made current
  // last. nullptr when none is alive. One per thread.
  static Runtime* Current();
  void MakeCurrent();
  // Makes a runtime current for a scope, then restores the previous one. Code
  // that drives several runtimes from outside their frames uses it.
  class Scope {
   public:
    explicit Scope(Runtime& runtime);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Runtime* previous_ = nullptr;
  };

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  PreferenceStore& preferences() { return *preferences_; }
  void SetPreferences(std::unique_ptr<PreferenceStore> store);
  PhysicsScene& physics() { return *physics_; }
  // Input events from the platform, delivered at the start of each frame.
  Input& input() { return *input_; }
  // Which device presses which seat; its presses are delivered right after
  // the input events, before the frame's physics steps.
  SeatRegistry& seats() { return *seats_; }
  // Phones on the local network as seat devices; idle until the program
  // attaches a transport (engine/remote/server/).
  remote::PhoneSeats& phones() { return *phones_; }
  // The overlay's controls: layout, pointer presses and focus. Updated
  // before each frame is drawn, so only while a render backend is set.
  UiSystem& ui() { return *ui_; }
  void SetRenderBackend(RenderBackend* backend) { renderBackend_ = backend; }
  RenderBackend* renderBackend() const { return renderBackend_; }

  // Every entity, alive or destroyed in this frame, in creation order; for
  // renderers that walk the scene. Valid until the next entity is created.
  const std::vector<std::unique_ptr<Entity>>& Entities() const { return entities_; }
  // Silent until the application hands it a backend (engine/audio/openal/).
  AudioSystem& audio() { return *audio_; }

  // One frame of the given real duration, stepped by hand.
  void Step(float unscaledDtSeconds);
  void StepFrames(int frames, float unscaledDtSeconds);
  // Steps until the condition holds or maxSeconds of real time have been
  // stepped; true when the condition held.
  bool StepUntil(const std::function<bool()>& condition, float maxSeconds, float unscaledDtSeconds);
  // One frame whose duration is the real time since the previous one.
  void StepFromClock();

  // A request to end the application (a quit button); the program's frame
  // loop reads it and stops after the frame. Nothing here stops by itself.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  Entity& CreateEntity(std::string name);
  // Takes effect at once: no more engine calls, weak handles read empty.
  // Memory is freed at the end of the frame.
  void Destroy(Entity& entity);
  void Destroy(Component& component);
  void MarkDontDestroyOnLoad(Entity& entity);

  void RegisterTemplate(std::string name, TemplateBuilder builder);
  bool HasTemplate(std::string_view name) const;
  // The new root, or nullptr (with an error line) for an unknown template.
  Entity* Instantiate(std::string_view templateName, Vec3 position, float rotationDegrees = 0.0f);
  // The same, keeping the placement the template's builder gave its root
  // (an icon made to be put under a parent as it was authored).
  Entity* Instantiate(std::string_view templateName);
  // Raised for every new template instance, with its root, as Instantiate
  // returns: before the instance's first frame, and with its components
  // awake unless it was made inside a larger creation batch (a scene's
  // build). What a listener changes there is what every later instance of
  // the template is made with.
  Event<Entity&> instantiated;

  // Scenes keep their registration order as their build index.
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  // Loads at the end of the current frame; false for an unknown scene.
  bool LoadScene(std::string_view name);
  // Loads at once (start-up and tests).
  bool LoadSceneNow(std::string_view name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  int ActiveSceneIndex() const;
  int SceneIndex(std::string_view name) const;
  const std::vector<std::string>& SceneNames() const { return sceneOrder_; }
  // Raised after a scene has loaded, with its name.
  Event<const std::string&> sceneLoaded;

  // Components added while a batch is open are awoken when the outermost
  // batch closes, after their builder has set their fields.
  class CreationBatch {
   public:
    explicit CreationBatch(Runtime& runtime) : runtime_(runtime) { ++runtime_.creationDepth_; }
    ~CreationBatch() { runtime_.EndCreation(); }
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    Runtime& runtime_;
  };

  // Live components of type T on active entities, in creation order.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (const auto& e : entities_) {
      if (!e->IsAlive() || !e->ActiveInHierarchy()) continue;
      for (const auto& c : e->components_) {
        if (!c->IsAlive()) continue;
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
      }
    }
    return out;
  }
  // The same, on inactive entities too (never on destroyed ones).
  template <class T>
  std::vector<T*> FindAllIncludingInactive() const {
    std::vector<T*> out;
    for (const auto& e : entities_) {
      if (!e->IsAlive()) continue;
      for (const auto& c : e->components_) {
        if (!c->IsAlive()) continue;
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
      }
    }
    return out;
  }
  template <class T>
  T* FindFirst() const {
    for (const auto& e : entities_) {
      if (!e->IsAlive() || !e->ActiveInHierarchy()) continue;
      for (const auto& c : e->components_) {
        if (!c->IsAlive()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      }
    }
    return nullptr;
  }
  // Active live entities with the tag, in creation order.
  std::vector<Entity*> FindWithTag(std::string_view tag) const;
  void FindWithTag(std::string_view tag, std::vector<Entity*>& out) const;
  // The first active live entity with the name, or nullptr.
  Entity* FindByName(std::string_view name) const;
  size_t EntityCount() const;

  // Scheduling of routines (used by Component and the wait types).
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
  bool InEndOfFramePhase() const { return inEndOfFrame_; }

 private:
  friend class Entity;
  friend class Component;

  void EndCreation();
  // The template's root, built without a creation batch of its own; nullptr
  // with an error line for an unknown name.
  Entity* BuildTemplate(std::string_view templateName);
  void AnnounceInstance(Entity& root);
  void AwakeComponent(Component& component);
  void ActivateComponent(Component& component);    // Awake if needed, then OnEnable
  void DeactivateComponent(Component& component);  // OnDisable, routines stop
  void DestroyComponentNow(Component& component);
  void DestroyTree(Entity& entity);
  void RunDueStarts();
  void FixedStep();
  void RunUpdates();
  void RunRoutines(bool endOfFrame);
  void FreeDestroyed();
  void PerformSceneLoad(const std::string& name);
  friend Object* detail::CurrentRuntimeInstance(size_t slot);
  friend void detail::SetRuntimeInstance(Runtime* runtime, size_t slot, Object* object);

  Time time_;
  Random random_;
  Log log_;
  std::unique_ptr<PreferenceStore> preferences_;
  std::unique_ptr<PhysicsScene> physics_;
  std::unique_ptr<AudioSystem> audio_;
  RenderBackend* renderBackend_ = nullptr;  // not owned
  std::unique_ptr<SeatRegistry> seats_;
  std::unique_ptr<remote::PhoneSeats> phones_;  // uses seats_ and log_
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Input> input_;

  std::vector<std::unique_ptr<Entity>> entities_;  // creation order
  bool freeNeeded_ = false;
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<Ref<Component>> pendingStart_;
  int creationDepth_ = 0;

  std::vector<std::shared_ptr<RoutineState>> routines_;
  bool inEndOfFrame_ = false;

  std::unordered_map<std::string, TemplateBuilder> templates_;
  std::unordered_map<std::string, SceneBuilder> scenes_;
  std::vector<std::string> sceneOrder_;
  std::string activeScene_;
  std::string pendingScene_;

  std::vector<Ref<Object>> instances_;  // by RuntimeInstance slot; never owning

  // A seat press has been delivered and no physics step has run since.
  bool pressAwaitsStep_ = false;
  bool quitRequested_ = false;
  bool clockStarted_ = false;
  std::chrono::steady_clock::time_point lastClock_;
};

}  // namespace engine
