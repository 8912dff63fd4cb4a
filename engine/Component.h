#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Entity;
class Transform;
class Runtime;
class Collider;

// Base of all behaviour. The runtime calls, in its documented frame order:
//   Awake       once, when the component is created (after its builder has
//               set its fields) or when its entity is first activated;
//   OnEnable    after Awake and whenever it becomes enabled and active;
//   Start       once, before its first frame;
//   FixedUpdate every physics step (0.02 s of scaled time);
//   OnTriggerEnter  after the physics step in which a trigger contact of a
//               collider on this entity began;
//   Update      every frame;
//   OnDisable   when disabled or deactivated, and before OnDestroy;
//   OnDestroy   when the component or its entity is destroyed.
// A disabled component, or one on an inactive entity, gets no frame calls.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Entity& entity() const { return *entity_; }
  Transform& transform() const;
  Runtime& runtime() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, awake, alive and on an entity active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // Whether the component's class has frame calls of its own; the runtime
  // skips the others in its frame loops.
  bool HasUpdate() const { return hasUpdate_; }
  bool HasFixedUpdate() const { return hasFixedUpdate_; }

  // Starts a timed routine owned by this component and runs it at once up to
  // its first wait. It ends with the component, when the entity is
  // deactivated, and on StopAllRoutines.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();
  size_t RunningRoutineCount() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Entity;
  friend class Runtime;

  // Keeps a started routine; drops the finished ones now and then.
  void KeepRoutine(std::shared_ptr<RoutineState> state);

  Entity* entity_ = nullptr;   // the owner; outlives the component
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool hasUpdate_ = true;
  bool hasFixedUpdate_ = true;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  size_t pruneRoutinesAt_ = 8;  // list length that triggers the next pruning
};

}  // namespace engine
