/*
 * Places entities in a parent tree and carries activity changes down it. Transforms store local
 * values only, and world values are worked out through the parent chain on request. An entity's
 * effective activity is stored instead, so changing its own flag or its parent must end in
 * RefreshActiveInHierarchy, which has the runtime activate or deactivate components and then
 * visits the children.
 */
#include "engine/Entity.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

namespace {

struct Affine {
  Vec2 translation;
  float rotationDegrees = 0.0f;
  Vec2 scale{1.0f, 1.0f};
};

}  // namespace

Vec3 Transform::ParentedPosition() const {
  const Transform& p = parent_->transform();
  const Vec2 world = p.TransformPoint(localPosition.xy());
  return {world, p.Position().z + localPosition.z};
}

// The inverse of ParentedPosition: x and y go back through the parent's full transform, while z is
// only an offset and is never scaled.
void Transform::SetPosition(Vec3 worldPosition) {
  if (!parent_) {
    localPosition = worldPosition;
    return;
  }
  const Transform& p = parent_->transform();
  localPosition = Vec3{p.InverseTransformPoint(worldPosition.xy()), worldPosition.z - p.Position().z};
}

// The sum is not wrapped: 350 under a parent at 20 gives 370.
float Transform::RotationDegrees() const {
  float degrees = localRotationDegrees;
  for (Entity* e = parent_; e; e = e->transform().parent_) degrees += e->transform().localRotationDegrees;
  return degrees;
}

void Transform::SetRotationDegrees(float worldDegrees) {
  localRotationDegrees = parent_ ? worldDegrees - parent_->transform().RotationDegrees() : worldDegrees;
}

Vec2 Transform::RotateByLocal(Vec2 v) const {
  // The cache starts at 0 degrees with cosine 1 and sine 0, so an unrotated transform needs no
  // trigonometry.
  if (localRotationDegrees != cachedDegrees_) {
    const float r = localRotationDegrees * kDegToRad;
    cachedCos_ = std::cos(r);
    cachedSin_ = std::sin(r);
    cachedDegrees_ = localRotationDegrees;
  }
  return {cachedCos_ * v.x - cachedSin_ * v.y, cachedSin_ * v.x + cachedCos_ * v.y};
}

Vec2 Transform::RotateByWorld(Vec2 v) const { return parent_ ? Rotate(v, RotationDegrees()) : RotateByLocal(v); }

void Transform::TranslateLocalAxes(Vec2 offset) {
  const Vec2 world = RotateByWorld(offset);
  SetPosition(Position() + Vec3{world});
}

void Transform::TranslateWorld(Vec3 offset) { SetPosition(Position() + offset); }

// Scale, then rotation, then translation: with scale 2, rotation 90 and position (5, 0), local (1,
// 0) becomes (2, 0), (0, 2) and finally (5, 2) in the parent's space.
Vec2 Transform::TransformPoint(Vec2 local) const {
  Vec2 p{local.x * localScale.x, local.y * localScale.y};
  p = RotateByLocal(p) + localPosition.xy();
  return parent_ ? parent_->transform().TransformPoint(p) : p;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  const Vec2 inParent = parent_ ? parent_->transform().InverseTransformPoint(world) : world;
  const Vec2 d = inParent - localPosition.xy();
  RotateByLocal({0.0f, 0.0f});  // refreshes the cached sine and cosine
  Vec2 p{cachedCos_ * d.x + cachedSin_ * d.y, -cachedSin_ * d.x + cachedCos_ * d.y};
  // A zero scale flattens the axis, so the original coordinate is lost; 0 stands in and avoids a
  // division by zero.
  p.x = localScale.x != 0.0f ? p.x / localScale.x : 0.0f;
  p.y = localScale.y != 0.0f ? p.y / localScale.y : 0.0f;
  return p;
}

Entity::Entity(Runtime& runtime, std::string entityName) : name(std::move(entityName)), runtime_(&runtime) {}

Entity::~Entity() = default;

void Entity::SetLayer(int layer) {
  if (layer < 0 || layer > 31 || layer == layer_) return;
  layer_ = layer;
  if (IsAlive()) runtime_->physics().OnLayerChanged(*this);
}

void Entity::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void Entity::RefreshActiveInHierarchy() {
  // Reads the parent's stored flag, so a parent must be updated before its children, as the
  // recursion below does.
  const bool parentActive = !transform_.parent_ || transform_.parent_->activeInHierarchy_;
  const bool now = activeSelf_ && parentActive;
  // Activating a child of an inactive parent stops here: only activeSelf_ has changed.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Copy: a call below may add components to this entity.
  std::vector<Component*> components;
  for (auto& c : components_) components.push_back(c.get());
  for (Component* c : components) {
    // A callback on an earlier component may have destroyed this one.
    if (!c->IsAlive()) continue;
    if (now) {
      runtime_->ActivateComponent(*c);
    } else {
      runtime_->DeactivateComponent(*c);
    }
  }
  // Iterates over a copy because callbacks may reparent children.
  for (Entity* child : std::vector<Entity*>(transform_.children_)) {
    if (child->IsAlive()) child->RefreshActiveInHierarchy();
  }
}

void Entity::SetParent(Entity* parent, bool keepWorldPosition) {
  if (parent == transform_.parent_ || parent == this) return;
  for (Entity* p = parent; p; p = p->transform_.parent_) {
    if (p == this) return;  // would make a cycle
  }
  // The world pose must be read before the links change; scale is not compensated, so the world
  // size may differ afterwards.
  const Vec3 worldPosition = transform_.Position();
  const float worldRotation = transform_.RotationDegrees();
  if (transform_.parent_) std::erase(transform_.parent_->transform_.children_, this);
  transform_.parent_ = parent;
  if (parent) parent->transform_.children_.push_back(this);
  if (keepWorldPosition) {
    transform_.SetPosition(worldPosition);
    transform_.SetRotationDegrees(worldRotation);
  }
  RefreshActiveInHierarchy();
}

bool Entity::DontDestroyOnLoad() const {
  const Entity* root = this;
  while (root->transform_.parent_) root = root->transform_.parent_;
  return root->dontDestroyOnLoad_;
}

void Entity::Attach(std::unique_ptr<Component> component) {
  component->entity_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  if (destroyed_) return;
  // While something is being created, activation waits in a queue, so Awake finds the fields its
  // builder sets. On an inactive entity nothing happens until RefreshActiveInHierarchy turns it
  // on.
  if (runtime_->creationDepth_ > 0) {
    runtime_->pendingAwake_.emplace_back(&c);
  } else if (activeInHierarchy_) {
    runtime_->ActivateComponent(c);
  }
}

}  // namespace engine
