#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Entity;
class Runtime;

// Position, rotation about z (degrees, counter-clockwise) and scale, local to
// the parent. World values compose translation, rotation and scale down the
// parent chain.
class Transform {
 public:
  explicit Transform(Entity& owner) : owner_(&owner) {}

  Vec3 localPosition;
  float localRotationDegrees = 0.0f;
  Vec3 localScale{1.0f, 1.0f, 1.0f};

  Entity* Parent() const { return parent_; }
  const std::vector<Entity*>& Children() const { return children_; }

  Vec3 Position() const { return parent_ ? ParentedPosition() : localPosition; }
  void SetPosition(Vec3 worldPosition);
  float RotationDegrees() const;
  void SetRotationDegrees(float worldDegrees);
  Quat Rotation() const { return Quat::FromZDegrees(RotationDegrees()); }
  void SetRotation(Quat q) { SetRotationDegrees(q.ZDegrees()); }

  // World directions of the local x and y axes under the world rotation
  // alone; a mirroring scale does not turn them.
  Vec2 Right() const { return RotateByWorld({1.0f, 0.0f}); }
  Vec2 Up() const { return RotateByWorld({0.0f, 1.0f}); }

  // Moves by an offset given in the entity's own axes (rotation only, no scale).
  void TranslateLocalAxes(Vec2 offset);
  // Moves by an offset in world axes.
  void TranslateWorld(Vec3 offset);

  // A point given in this entity's local space, in world space (with scale).
  Vec2 TransformPoint(Vec2 local) const;
  // A world point in this entity's local space.
  Vec2 InverseTransformPoint(Vec2 world) const;

 private:
  friend class Entity;
  friend class Runtime;
  // Turns a vector by the local rotation; the sine and cosine are kept
  // until the rotation changes (characters turn every step, and are asked
  // for their axes many times a step).
  Vec2 RotateByLocal(Vec2 v) const;
  Vec3 ParentedPosition() const;
  Vec2 RotateByWorld(Vec2 v) const;

  mutable float cachedDegrees_ = 0.0f;
  mutable float cachedCos_ = 1.0f;
  mutable float cachedSin_ = 0.0f;
  Entity* owner_ = nullptr;
  Entity* parent_ = nullptr;
  std::vector<Entity*> children_;
};

class Entity : public Object {
 public:
  Entity(Runtime& runtime, std::string entityName);
  ~Entity() override;

  std::string name;
  std::string tag;

  Runtime& runtime() const { return *runtime_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  int Layer() const { return layer_; }
  // Moves the entity (not its children) to a collision layer 0..31.
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  void SetParent(Entity* parent, bool keepWorldPosition = false);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    // `&T::Update` names Component's own only when no class on the way
    // down declares one.
    component->hasUpdate_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    component->hasFixedUpdate_ = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    Attach(std::move(component));
    return ref;
  }

  // The first live component of type T on this entity, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (!c->IsAlive()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (!c->IsAlive()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // On this entity or the nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const Entity* e = this; e; e = e->transform_.parent_) {
      if (auto* t = e->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // On this entity or its descendants, depth first, this entity first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = true) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Entity* child : transform_.children_) {
      if (!child->IsAlive()) continue;
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Entity* child : transform_.children_) {
      if (child->IsAlive()) child->GetComponentsInChildren<T>(out, includeInactive);
    }
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = true) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Kept when a new scene loads (applies to the root of this entity's tree).
  bool DontDestroyOnLoad() const;

 private:
  friend class Runtime;
  friend class Component;

  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();

  Runtime* runtime_ = nullptr;  // outlives every entity
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool destroyed_ = false;
};

inline Transform& Component::transform() const { return entity_->transform(); }

inline bool Component::IsActiveAndEnabled() const {
  return enabled_ && awoken_ && IsAlive() && entity_->ActiveInHierarchy();
}

}  // namespace engine
