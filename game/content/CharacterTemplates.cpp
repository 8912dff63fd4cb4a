#include <memory>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/ShakeScreenOnStart.h"
#include "game/behaviours/WaitAndDestroy.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/BotMovement.h"
#include "game/match/PlayerKillArea.h"
#include "game/match/PlayerMovement.h"
#include "game/match/PlayerState.h"
#include "game/menu/PlayerColor.h"

namespace game::content {

namespace {

// The character's build: a round body of 0.8 units, feet 0.5 below its
// centre, the catching area just in front.
constexpr float kBodyRadiusUnits = 0.4f;
constexpr float kFeetOffsetUnits = 0.5f;
constexpr float kCatchAreaOffsetUnits = 0.55f;
constexpr float kCatchAreaRadiusUnits = 0.3f;
constexpr int kPaintBubblesPerCatch = 8;

}  // namespace

engine::Entity& Child(engine::Runtime& rt, engine::Entity& parent, const char* name, engine::Vec2 localPosition) {
  engine::Entity& child = rt.CreateEntity(name);
  child.SetParent(&parent);
  child.transform().localPosition = engine::Vec3{localPosition};
  return child;
}

CharacterParts BuildCharacterParts(engine::Runtime& rt, const char* name) {
  engine::Entity& root = rt.CreateEntity(name);
  root.tag = "Player";
  root.SetLayer(kRunningPlayerLayer);

  auto& body = root.AddComponent<engine::Rigidbody>();
  body.followTransform = true;
  // Solid, so the physics step keeps the character out of walls; other
  // characters are on layers that never push it.
  auto& bodyShape = root.AddComponent<engine::CircleCollider>();
  bodyShape.radius = kBodyRadiusUnits;
  bodyShape.friction = 0.0f;

  auto& sprite = root.AddComponent<engine::SpriteRenderer>();
  sprite.shape = engine::SpriteShape::Capsule;
  sprite.size = {0.8f, 1.0f};
  sprite.sortingOrder = 10;

  auto& animator = root.AddComponent<engine::Animator>();
  animator.AddState("Player_Run");
  animator.AddState("Player_HitPlayer");
  animator.AddState("Player_GetHit");
  animator.AddState("Player_Idle");

  CharacterParts parts;
  parts.root = &root;
  parts.sprite = &sprite;
  parts.groundCheck = &Child(rt, root, "GroundCheck", {0.0f, -kFeetOffsetUnits});

  engine::Entity& killArea = Child(rt, root, "KillArea", {kCatchAreaOffsetUnits, 0.0f});
  killArea.SetLayer(kCatchingAreaLayer);
  auto& killShape = killArea.AddComponent<engine::CircleCollider>();
  killShape.isTrigger = true;
  killShape.radius = kCatchAreaRadiusUnits;
  parts.killArea = &killArea;

  engine::Entity& shield = Child(rt, root, "ShieldIndicator", {0.0f, 0.0f});
  auto& shieldParticles = shield.AddComponent<engine::ParticleSystem>();
  shieldParticles.startColor = {0.6f, 0.9f, 1.0f, 0.6f};
  shieldParticles.sizeUnits = 1.1f;
  shield.SetActive(false);
  parts.shieldIndicator = &shield;
  return parts;
}

namespace {

engine::Entity& BuildCharacter(engine::Runtime& rt) {
  const CharacterParts parts = BuildCharacterParts(rt, kPlayerTemplate);
  engine::Entity& root = *parts.root;
  root.AddComponent<PlayerState>();
  auto& movement = root.AddComponent<PlayerMovement>();
  movement.currentSpeed = kCharacterRunSpeed;
  movement.gravity = kCharacterGravity;
  movement.groundLayerMask = kGroundMask;
  // Surfaces of every shape: follow the ground below, face the centre in the
  // air and round convex corners.
  movement.rotateTowardsGround = true;
  movement.playerHitParticles = kHitParticlesTemplate;
  movement.playerDeathParticles = kDeathParticlesTemplate;
  movement.plusScoreTextTemplate = kPlusScoreTemplate;
  movement.playerSpawnTextTemplate = kSpawnTextTemplate;
  movement.groundCheck = parts.groundCheck;
  movement.myKillArea = parts.killArea;
  movement.shieldIndicatorParticles = parts.shieldIndicator;
  SetCharacterSounds(rt, movement);

  root.AddComponent<BotMovement>();
  auto& color = root.AddComponent<PlayerColor>();
  color.renderersToChange.emplace_back(parts.sprite);
  parts.killArea->AddComponent<PlayerKillArea>();

  engine::Entity& team = Child(rt, root, "TeamIndicator", {0.0f, 0.0f});
  auto& teamParticles = team.AddComponent<engine::ParticleSystem>();
  teamParticles.sizeUnits = 1.4f;
  team.SetActive(false);
  movement.teamIndicatorParticles = team;
  return root;
}

engine::Entity& BuildFloatingText(engine::Runtime& rt, const char* name, float lifetimeSeconds, float fontSize) {
  engine::Entity& root = rt.CreateEntity(name);
  auto& label = root.AddComponent<engine::TextLabel>();
  label.fontSize = fontSize;
  label.sortingOrder = 50;
  root.AddComponent<WaitAndDestroy>().timeToWait = lifetimeSeconds;
  return root;
}

engine::Entity& BuildBurst(engine::Runtime& rt, const char* name, int count, float speed) {
  engine::Entity& root = rt.CreateEntity(name);
  auto& particles = root.AddComponent<engine::ParticleSystem>();
  particles.burstCount = count;
  particles.ratePerSecond = 0.0f;
  particles.loop = false;
  particles.speedUnitsPerSecond = speed;
  particles.lifetimeSeconds = 0.8f;
  root.AddComponent<WaitAndDestroy>().timeToWait = 1.0f;
  return root;
}

}  // namespace

void SetUpLayers(engine::Runtime& runtime) {
  engine::PhysicsScene& physics = runtime.physics();
  // Everything that moves in a match is placed by its transform, so the
  // sweeps of continuous collision have nothing to stop.
  physics.world().SetContinuousPhysics(false);
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) physics.SetLayersCollide(a, b, false);
  }
  // Only the contacts the game needs: characters against solid level parts,
  // catching areas on running characters, pickups on characters.
  physics.SetLayersCollide(kRunningPlayerLayer, kArenaLayer, true);
  physics.SetLayersCollide(kCaughtPlayerLayer, kArenaLayer, true);
  physics.SetLayersCollide(kCatchingAreaLayer, kRunningPlayerLayer, true);
  physics.SetLayersCollide(kPickupLayer, kRunningPlayerLayer, true);
  physics.SetLayersCollide(kPickupLayer, kCaughtPlayerLayer, true);
  physics.SetLayersCollide(kArenaLayer, kArenaLayer, true);
  physics.SetLayersCollide(kPaintLayer, kArenaLayer, true);
}

void RegisterCharacterTemplates(engine::Runtime& runtime) {
  runtime.RegisterTemplate(kPlayerTemplate, BuildCharacter);
  runtime.RegisterTemplate(kSpawnTextTemplate,
                           [](engine::Runtime& rt) -> engine::Entity& { return BuildFloatingText(rt, kSpawnTextTemplate, 1.5f, 0.7f); });
  runtime.RegisterTemplate(kPlusScoreTemplate,
                           [](engine::Runtime& rt) -> engine::Entity& { return BuildFloatingText(rt, kPlusScoreTemplate, 1.0f, 0.8f); });
  runtime.RegisterTemplate(kHitParticlesTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    // A catch: a burst of paint bubbles in the victim's colour, a splash,
    // and a small shake of the screen.
    engine::Entity& burst = BuildBurst(rt, kHitParticlesTemplate, 24, 4.0f);
    AddPaintBubbles(rt, burst, kPaintBubblesPerCatch);
    burst.AddComponent<ShakeScreenOnStart>();
    AddSoundTo(rt, burst, kSplashSound);
    return burst;
  });
  RegisterPaintTemplates(runtime);
  runtime.RegisterTemplate(kDeathParticlesTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    engine::Entity& burst = BuildBurst(rt, kDeathParticlesTemplate, 12, 2.0f);
    AddSoundTo(rt, burst, kBurstSound);
    return burst;
  });
}

}  // namespace game::content
