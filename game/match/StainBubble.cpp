#include "game/match/StainBubble.h"

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

namespace {

constexpr float kDirectionJitter = 0.8f;      // added to x and y of the flight direction
constexpr float kLaunchImpulse = 2.0f;        // along the flight direction
constexpr int kMinSpinImpulse = -15;          // whole numbers, -15 to 14
constexpr int kMaxSpinImpulseExclusive = 15;
constexpr float kPullPerFrameSecond = 600.0f;  // force per second of frame time, against upDirection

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

void StainBubble::OnTriggerEnter(engine::Collider& other) {
  engine::Entity& hit = other.entity();
  if (hit.tag != "Arena") return;
  engine::Runtime& rt = runtime();
  if (!stainTemplate.empty()) {
    if (engine::Entity* stain = rt.Instantiate(stainTemplate, transform().Position(), 0.0f)) {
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
