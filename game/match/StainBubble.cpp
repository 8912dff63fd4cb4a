#include "game/match/StainBubble.h"

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

namespace {

constexpr float kDirectionJitter = 0.8f;      // added to x and y of the flight direction
constexpr float kLaunchImpulse = 2.0f;        // along the flight direction
constexpr int kMinSpinImpulse = -15;          // whole numbers, -15 to 14
constexpr int kMaxSpinImpulseExclusive = 15;
constexpr float kPullPerFrameSecond = 600.0f;  // force per second of frame time, against upDirection
// A trigger contact with a part the bubble flew into arrives up to two
// physics steps after they met, so the bubble is already that far inside.
constexpr float kContactLagSteps = 2.0f;
constexpr float kTraceSlackUnits = 0.5f;

engine::Vec3 Normalized(engine::Vec3 v) {
  const float length = v.Length();
  return length > 1e-9f ? v * (1.0f / length) : engine::Vec3{};
}

}  // namespace

void StainBubble::Start() {
  myBody = entity().GetComponent<engine::Rigidbody>();
  engine::Random& random = runtime().random();
  upDirection = Normalized(upDirection);
  upDirection.x += random.Range(-kDirectionJitter, kDirectionJitter);
  upDirection.y += random.Range(-kDirectionJitter, kDirectionJitter);
  upDirection = Normalized(upDirection);
  const int spin = random.Range(kMinSpinImpulse, kMaxSpinImpulseExclusive);
  if (engine::Rigidbody* body = myBody.get()) {
    body->AddImpulse(upDirection.xy() * kLaunchImpulse);
    body->AddAngularImpulse(static_cast<float>(spin));
  }
}

void StainBubble::Update() {
  engine::Rigidbody* body = myBody.get();
  if (!body) return;
  body->AddForce(Normalized(upDirection).xy() * (-kPullPerFrameSecond * runtime().time().DeltaTime()));
}

engine::Vec3 StainBubble::WhereItMet(const engine::Collider& part) const {
  const engine::Vec3 here = transform().Position();
  const engine::Rigidbody* body = myBody.get();
  if (!body) return here;
  const engine::Vec2 velocity = body->Velocity();
  const float speed = velocity.Length();
  if (speed < 1e-3f) return here;
  // Trace back along the flight over the steps the contact lagged behind.
  const engine::Vec2 along = velocity / speed;
  const float back = speed * kContactLagSteps * runtime().time().FixedDeltaTime();
  const engine::Vec2 origin = here.xy() - along * back;
  const auto hit = runtime().physics().Raycast(origin, along, back + kTraceSlackUnits,
                                               engine::physics::LayerBit(part.entity().Layer()));
  // The part may be made of several shapes (a room: its chain and slabs).
  if (!hit || !hit->collider || &hit->collider->entity() != &part.entity()) return here;
  return {hit->point, here.z};
}

void StainBubble::OnTriggerEnter(engine::Collider& other) {
  engine::Entity& hit = other.entity();
  if (hit.tag != "Arena") return;
  engine::Runtime& rt = runtime();
  if (!stainTemplate.empty()) {
    if (engine::Entity* stain = rt.Instantiate(stainTemplate, WhereItMet(other), 0.0f)) {
      const engine::SpriteRenderer* own = entity().GetComponent<engine::SpriteRenderer>();
      engine::SpriteRenderer* paint = stain->GetComponentInChildren<engine::SpriteRenderer>();
      if (own && paint) paint->color = own->color;
      // On the part it hit, so the stain rides along when the part moves.
      stain->SetParent(&hit, true);
    }
  }
  rt.Destroy(entity());
}

}  // namespace game
