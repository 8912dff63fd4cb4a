/*
 * Builds a character's visible parts and the keyframed motion laid over them. BuildLook hangs the
 * eyes and bat under the look entity and gives that entity an animator of its own for short
 * squashes and stretches. AddCharacterStates fills an animator handed in by the caller, with
 * tracks that find the look, the bat pivot and the eyes by entity name, so renaming a part means
 * changing its tracks too. BuildShieldIndicator dresses a separate entity with sparks and a
 * pulsing ring.
 */
#include "game/content/CharacterLook.h"

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/SpriteRenderer.h"

namespace game::content {

namespace {

using engine::TrackProperty;

constexpr float kBodyDiameterUnits = 0.9f;
// About 8 % of the body's size on each side.
constexpr float kOutlineUnits = 0.075f;
const engine::Color kOutlineColor{0.06f, 0.06f, 0.09f, 1.0f};
const engine::Color kBatColor{0.95f, 0.93f, 0.88f, 1.0f};
// Base for the sorting orders in use here: eyes 11, bat 12, shield ring 13, sparks 14.
constexpr int kBodyOrder = 10;

engine::Entity& Part(engine::Runtime& rt, engine::Entity& parent, const char* name, engine::Vec2 at, float degrees = 0.0f) {
  engine::Entity& e = rt.CreateEntity(name);
  e.SetParent(&parent);
  e.transform().localPosition = engine::Vec3{at};
  e.transform().localRotationDegrees = degrees;
  return e;
}

engine::SpriteRenderer& Eye(engine::Runtime& rt, engine::Entity& look, const char* name, engine::Vec2 at, float size) {
  auto& eye = Part(rt, look, name, at).AddComponent<engine::SpriteRenderer>();
  eye.image = engine::ShapeAtlas::kEyeOpen;
  // The order matters: the Frame tracks in AddCharacterStates choose by index, 0 for open, 1 for
  // caught and 2 for closed.
  eye.frames = {engine::ShapeAtlas::kEyeOpen, engine::ShapeAtlas::kEyeCaught, engine::ShapeAtlas::kEyeClosed};
  eye.size = {size, size};
  eye.sortingOrder = kBodyOrder + 1;
  return eye;
}

engine::Keyframe Key(float t, float v) { return {t, v}; }

}  // namespace

engine::SpriteRenderer& BuildLook(engine::Runtime& rt, engine::Entity& look) {
  auto& body = look.AddComponent<engine::SpriteRenderer>();
  body.shape = engine::SpriteShape::Circle;
  body.size = {kBodyDiameterUnits, kBodyDiameterUnits};
  body.outline = true;
  body.outlineColor = kOutlineColor;
  body.outlineUnits = kOutlineUnits;
  body.sortingOrder = kBodyOrder;

  // The larger eye still fits the body's 0.45 radius: its centre lies about 0.26 out, and half its
  // size brings the edge to about 0.42.
  Eye(rt, look, "EyeFront", {0.23f, 0.13f}, 0.31f);
  Eye(rt, look, "EyeBack", {0.0f, 0.16f}, 0.27f);

  // The bat turns about the front of the body; its blade points forward.
  engine::Entity& pivot = Part(rt, look, "BatPivot", {0.34f, -0.06f});
  // Set ahead of the pivot by nearly half the blade's 0.46 length, so turning the pivot swings the
  // bat from its handle end instead of spinning it about its middle.
  engine::Entity& blade = Part(rt, pivot, "BatBlade", {0.2f, 0.0f});
  auto& bat = blade.AddComponent<engine::SpriteRenderer>();
  bat.shape = engine::SpriteShape::Capsule;
  bat.size = {0.46f, 0.15f};
  bat.color = kBatColor;
  bat.outline = true;
  bat.outlineColor = kOutlineColor;
  bat.outlineUnits = 0.045f;
  bat.sortingOrder = kBodyOrder + 2;

  auto& animator = look.AddComponent<engine::Animator>();
  // Has no tracks: it is the rest that Land and Flip hand over to when done.
  animator.AddState("Still");
  auto& land = animator.AddState("Land", 0.2f);
  land.nextWhenDone = "Still";
  // Squashed to 0.62 high and 1.3 wide on impact, then a slight overshoot the other way at 0.1 s.
  // The scales end at 1 and the offset at 0, so the change to Still does not jump.
  land.tracks.push_back({"", TrackProperty::ScaleY, {Key(0.0f, 0.62f), Key(0.1f, 1.08f), Key(0.2f, 1.0f)}});
  land.tracks.push_back({"", TrackProperty::ScaleX, {Key(0.0f, 1.3f), Key(0.1f, 0.95f), Key(0.2f, 1.0f)}});
  land.tracks.push_back({"", TrackProperty::MoveY, {Key(0.0f, -0.12f), Key(0.12f, 0.0f)}});
  auto& flip = animator.AddState("Flip", 0.28f);
  flip.nextWhenDone = "Still";
  flip.tracks.push_back({"", TrackProperty::ScaleY, {Key(0.0f, 1.45f), Key(0.28f, 1.0f)}});
  flip.tracks.push_back({"", TrackProperty::ScaleX, {Key(0.0f, 0.75f), Key(0.28f, 1.0f)}});
  return body;
}

void AddCharacterStates(engine::Animator& animator) {
  auto& run = animator.AddState("Player_Run", 0.36f);
  run.loop = true;
  // A single key acts as a constant, here a steady 10 degree lean through the run.
  run.tracks.push_back({kLookEntity, TrackProperty::Rotate, {Key(0.0f, -10.0f)}});
  run.tracks.push_back({kLookEntity, TrackProperty::MoveY, {Key(0.0f, 0.0f), Key(0.18f, 0.06f), Key(0.36f, 0.0f)}});
  // Peaks at 0.18 s together with the bob above, and ends on its starting angle so that the loop
  // has no jerk.
  run.tracks.push_back({"BatPivot", TrackProperty::Rotate, {Key(0.0f, -18.0f), Key(0.18f, -10.0f), Key(0.36f, -18.0f)}});

  // The catch: the bat goes up and comes down hard in a tenth of a second,
  // the body puffs up, then the bat rests down while the victim is held.
  auto& hit = animator.AddState("Player_HitPlayer", 0.8f);
  // The blow itself is the stretch from 85 to -65 degrees, 150 degrees in 0.06 s. The last key
  // falls on the state's 0.8 s length.
  hit.tracks.push_back({"BatPivot", TrackProperty::Rotate,
                        {Key(0.0f, 75.0f), Key(0.05f, 85.0f), Key(0.11f, -65.0f), Key(0.3f, -45.0f), Key(0.8f, -30.0f)}});
  hit.tracks.push_back({kLookEntity, TrackProperty::Scale, {Key(0.0f, 1.0f), Key(0.08f, 1.2f), Key(0.25f, 1.0f)}});
  hit.tracks.push_back({kLookEntity, TrackProperty::Rotate, {Key(0.0f, 8.0f), Key(0.11f, -16.0f), Key(0.4f, -6.0f)}});

  auto& caught = animator.AddState("Player_GetHit", 0.12f);
  caught.loop = true;
  // Shakes 0.08 to either side about eight times a second, starting and ending at the centre so
  // the loop closes.
  caught.tracks.push_back({kLookEntity, TrackProperty::MoveX,
                           {Key(0.0f, 0.0f), Key(0.03f, 0.08f), Key(0.06f, 0.0f), Key(0.09f, -0.08f), Key(0.12f, 0.0f)}});
  caught.tracks.push_back({kLookEntity, TrackProperty::Scale, {Key(0.0f, 0.9f)}});
  caught.tracks.push_back({kLookEntity, TrackProperty::Rotate, {Key(0.0f, 12.0f), Key(0.06f, -12.0f), Key(0.12f, 12.0f)}});
  caught.tracks.push_back({"EyeFront", TrackProperty::Frame, {Key(0.0f, 1.0f)}});
  caught.tracks.push_back({"EyeBack", TrackProperty::Frame, {Key(0.0f, 1.0f)}});
  caught.tracks.push_back({"BatPivot", TrackProperty::Rotate, {Key(0.0f, -80.0f)}});

  auto& idle = animator.AddState("Player_Idle", 1.6f);
  idle.loop = true;
  // A slow breath: height rises to 1.07 while width narrows to 0.96, which keeps the body's area
  // nearly the same.
  idle.tracks.push_back({kLookEntity, TrackProperty::ScaleY, {Key(0.0f, 1.0f), Key(0.8f, 1.07f), Key(1.6f, 1.0f)}});
  idle.tracks.push_back({kLookEntity, TrackProperty::ScaleX, {Key(0.0f, 1.0f), Key(0.8f, 0.96f), Key(1.6f, 1.0f)}});
  idle.tracks.push_back({"BatPivot", TrackProperty::Rotate, {Key(0.0f, -60.0f)}});
  // Both eyes carry the same keys so that they blink together, shut from 1.3 to 1.45 s of the 1.6
  // s loop.
  idle.tracks.push_back({"EyeFront", TrackProperty::Frame, {Key(0.0f, 0.0f), Key(1.3f, 2.0f), Key(1.45f, 0.0f)}});
  idle.tracks.push_back({"EyeBack", TrackProperty::Frame, {Key(0.0f, 0.0f), Key(1.3f, 2.0f), Key(1.45f, 0.0f)}});
}

void BuildShieldIndicator(engine::Runtime& rt, engine::Entity& shield) {
  auto& sparks = shield.AddComponent<engine::ParticleSystem>();
  sparks.startColor = {0.6f, 0.9f, 1.0f, 0.9f};
  sparks.sprite = engine::ShapeAtlas::kSpark;
  sparks.sizeUnits = 0.28f;
  // At 12 a second and half a second of life, about six sparks are alive at a time.
  sparks.ratePerSecond = 12.0f;
  sparks.lifetimeSeconds = 0.5f;
  sparks.speedUnitsPerSecond = 0.3f;
  sparks.emitRadiusUnits = 0.65f;
  sparks.localSpace = true;
  sparks.sortingOrder = kBodyOrder + 4;
  // The ring has its own child entity, so the pulse scales it without touching the spark emitter
  // on the parent.
  engine::Entity& bubble = Part(rt, shield, "Bubble", {0.0f, 0.0f});
  auto& ring = bubble.AddComponent<engine::SpriteRenderer>();
  ring.image = engine::ShapeAtlas::kRing;
  ring.size = {1.4f, 1.4f};
  ring.color = {0.6f, 0.9f, 1.0f, 0.8f};
  ring.sortingOrder = kBodyOrder + 3;
  auto& pulse = bubble.AddComponent<engine::Animator>().AddState("Pulse", 0.8f);
  pulse.loop = true;
  // Takes the 1.4 ring between about 1.32 and 1.48 across, clear of the 0.9 body even at its
  // smallest.
  pulse.tracks.push_back({"", TrackProperty::Scale, {Key(0.0f, 0.94f), Key(0.4f, 1.06f), Key(0.8f, 0.94f)}});
  pulse.tracks.push_back({"", TrackProperty::Alpha, {Key(0.0f, 0.7f), Key(0.4f, 1.0f), Key(0.8f, 0.7f)}});
}

}  // namespace game::content
