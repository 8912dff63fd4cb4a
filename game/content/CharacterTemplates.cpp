#include <memory>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/ShakeScreenOnStart.h"
#include "game/behaviours/WaitAndDestroy.h"
#include "game/content/Audio.h"
#include "game/content/CharacterLook.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/BotMovement.h"
#include "game/match/PlayerKillArea.h"
#include "game/match/PlayerLook.h"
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
// Labels over a character start this far above its centre.
constexpr float kAboveHeadUnits = 0.9f;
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

  // What players see, under one child so that the squash and stretch of the
  // look never touches the body the physics moves.
  engine::Entity& look = Child(rt, root, kLookEntity, {0.0f, 0.0f});
  engine::SpriteRenderer& sprite = BuildLook(rt, look);

  auto& animator = root.AddComponent<engine::Animator>();
  AddCharacterStates(animator);
  root.AddComponent<PlayerLook>().lookAnimator = look.GetComponent<engine::Animator>();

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
  BuildShieldIndicator(rt, shield);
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
  SetUpCharacterMovement(movement, parts);
  SetCharacterSounds(rt, movement);

  root.AddComponent<BotMovement>();
  auto& color = root.AddComponent<PlayerColor>();
  color.renderersToChange.emplace_back(parts.sprite);
  parts.killArea->AddComponent<PlayerKillArea>();

  // The team marker: a soft glow round the character; the character gives
  // it its team's colour at a low alpha when it starts.
  engine::Entity& team = Child(rt, root, "TeamIndicator", {0.0f, 0.0f});
  auto& teamParticles = team.AddComponent<engine::ParticleSystem>();
  teamParticles.sprite = engine::ShapeAtlas::kGlow;
  // Faint each (the character sets alpha 0.15), they overlap into a halo
  // that tells the teams apart at a glance.
  teamParticles.sizeUnits = 1.7f;
  teamParticles.endSizeFraction = 1.2f;
  teamParticles.ratePerSecond = 40.0f;
  teamParticles.lifetimeSeconds = 0.5f;
  teamParticles.speedUnitsPerSecond = 0.2f;
  teamParticles.emitRadiusUnits = 0.25f;
  teamParticles.localSpace = true;
  teamParticles.sortingOrder = 5;
  team.SetActive(false);
  movement.teamIndicatorParticles = team;
  return root;
}

// A label that pops up, rises by `riseUnits` and fades out over its life.
engine::Entity& BuildFloatingText(engine::Runtime& rt, const char* name, float lifetimeSeconds, float fontSize, float riseUnits) {
  engine::Entity& root = rt.CreateEntity(name);
  auto& label = root.AddComponent<engine::TextLabel>();
  label.fontSize = fontSize;
  label.sortingOrder = 60;
  label.outlineFraction = kTextRimFraction;
  label.minHeightFraction = kReadableTextFraction;
  auto& animator = root.AddComponent<engine::Animator>();
  auto& show = animator.AddState("Show", lifetimeSeconds);
  // From just above the character's head, so it never hides the character.
  show.tracks.push_back({"", engine::TrackProperty::MoveY, {{0.0f, kAboveHeadUnits}, {lifetimeSeconds, kAboveHeadUnits + riseUnits}}});
  // A pop that starts at full size: a match frozen before its start shows
  // the seat labels whole.
  show.tracks.push_back({"", engine::TrackProperty::Scale, {{0.0f, 1.0f}, {0.1f, 1.3f}, {0.25f, 1.0f}}});
  show.tracks.push_back({"", engine::TrackProperty::Alpha, {{lifetimeSeconds * 0.6f, 1.0f}, {lifetimeSeconds, 0.0f}}});
  root.AddComponent<WaitAndDestroy>().timeToWait = lifetimeSeconds;
  return root;
}

// The paint burst of a catch: blobs in the victim's colour (the character
// tints them) that fly out and drop.
engine::Entity& BuildPaintBurst(engine::Runtime& rt) {
  engine::Entity& root = rt.CreateEntity(kHitParticlesTemplate);
  auto& particles = root.AddComponent<engine::ParticleSystem>();
  particles.burstCount = 30;
  particles.ratePerSecond = 0.0f;
  particles.loop = false;
  particles.speedUnitsPerSecond = 6.0f;
  particles.lifetimeSeconds = 0.75f;
  particles.sizeUnits = 0.34f;
  particles.endSizeFraction = 0.5f;
  particles.gravityUnitsPerSecondSquared = 9.0f;
  particles.sortingOrder = 30;
  root.AddComponent<WaitAndDestroy>().timeToWait = 1.0f;
  return root;
}

// The removal of a caught character: a puff of light and a ring that
// spreads and fades.
engine::Entity& BuildRemovalEffect(engine::Runtime& rt) {
  engine::Entity& root = rt.CreateEntity(kDeathParticlesTemplate);
  auto& particles = root.AddComponent<engine::ParticleSystem>();
  particles.burstCount = 14;
  particles.ratePerSecond = 0.0f;
  particles.loop = false;
  particles.sprite = engine::ShapeAtlas::kGlow;
  particles.speedUnitsPerSecond = 1.6f;
  particles.lifetimeSeconds = 0.6f;
  particles.sizeUnits = 0.7f;
  particles.endSizeFraction = 1.4f;
  particles.startColor = {1.0f, 1.0f, 1.0f, 0.8f};
  particles.sortingOrder = 30;
  engine::Entity& ring = Child(rt, root, "Ring", {0.0f, 0.0f});
  auto& sprite = ring.AddComponent<engine::SpriteRenderer>();
  sprite.image = engine::ShapeAtlas::kRing;
  sprite.size = {1.0f, 1.0f};
  sprite.sortingOrder = 31;
  auto& animator = ring.AddComponent<engine::Animator>();
  auto& spread = animator.AddState("Spread", 0.5f);
  spread.tracks.push_back({"", engine::TrackProperty::Scale, {{0.0f, 0.5f}, {0.5f, 2.4f}}});
  spread.tracks.push_back({"", engine::TrackProperty::Alpha, {{0.0f, 0.9f}, {0.5f, 0.0f}}});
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
  runtime.RegisterTemplate(kSpawnTextTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    return BuildFloatingText(rt, kSpawnTextTemplate, 1.5f, 1.0f, 0.9f);
  });
  runtime.RegisterTemplate(kPlusScoreTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    return BuildFloatingText(rt, kPlusScoreTemplate, 1.0f, 1.1f, 1.6f);
  });
  runtime.RegisterTemplate(kHitParticlesTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    // A catch: a burst of paint in the victim's colour, paint bubbles that
    // stain the arena where they land, a splash, and a small shake of the
    // screen.
    engine::Entity& burst = BuildPaintBurst(rt);
    AddPaintBubbles(rt, burst, kPaintBubblesPerCatch);
    burst.AddComponent<ShakeScreenOnStart>();
    AddSoundTo(rt, burst, kSplashSound);
    return burst;
  });
  RegisterPaintTemplates(runtime);
  runtime.RegisterTemplate(kDeathParticlesTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    engine::Entity& burst = BuildRemovalEffect(rt);
    AddSoundTo(rt, burst, kBurstSound);
    return burst;
  });
}

}  // namespace game::content
