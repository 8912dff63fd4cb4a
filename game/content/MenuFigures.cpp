// The menu's figures: a character as it looks in a match, standing in a row,
// with a team glow at its feet.
#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/CharacterLook.h"
#include "game/content/Content.h"
#include "game/menu/MenuFigure.h"
#include "game/menu/MenuPlayerTeamParticleController.h"
#include "game/menu/MenuSeatCheck.h"
#include "game/menu/PlayerSelection.h"

namespace game::content {

namespace {

using engine::TrackProperty;

// The whole entrance, and when the first figure drops in and how far apart
// the others follow, in seconds; how high above its place a figure starts,
// in units of the figure's own size.
constexpr float kEntranceSeconds = 7.0f;
constexpr float kFirstDropSeconds = 0.5f;
constexpr float kDropSpacingSeconds = 0.45f;
constexpr float kDropHeight = 7.0f;

engine::Keyframe Key(float t, float v) { return {t, v}; }

float DropSeconds(int seat) { return kFirstDropSeconds + kDropSpacingSeconds * static_cast<float>(seat); }

engine::Entity* FindPart(engine::Entity& root, const std::string& name) {
  if (root.name == name) return &root;
  for (engine::Entity* child : root.transform().Children()) {
    if (engine::Entity* found = FindPart(*child, name)) return found;
  }
  return nullptr;
}

void AddFigureStates(engine::Animator& animator, int seat, float scale) {
  // Drops in from above, squashes on landing and settles.
  const float drop = DropSeconds(seat);
  auto& entrance = animator.AddState("Entrance", kEntranceSeconds);
  entrance.nextWhenDone = "Idle";
  const float high = kDropHeight * scale;
  entrance.tracks.push_back({"", TrackProperty::MoveY,
                             {Key(0.0f, high), Key(drop, high), Key(drop + 0.3f, -0.08f * scale), Key(drop + 0.45f, 0.0f)}});
  entrance.tracks.push_back({kLookEntity, TrackProperty::ScaleY,
                             {Key(drop, 1.3f), Key(drop + 0.3f, 0.65f), Key(drop + 0.45f, 1.08f), Key(drop + 0.6f, 1.0f)}});
  entrance.tracks.push_back({kLookEntity, TrackProperty::ScaleX,
                             {Key(drop, 0.8f), Key(drop + 0.3f, 1.3f), Key(drop + 0.45f, 0.95f), Key(drop + 0.6f, 1.0f)}});
  entrance.tracks.push_back({"BatPivot", TrackProperty::Rotate, {Key(0.0f, -60.0f)}});

  // Breathes and blinks, its bat down.
  auto& idle = animator.AddState("Idle", 1.6f);
  idle.loop = true;
  idle.tracks.push_back({kLookEntity, TrackProperty::ScaleY, {Key(0.0f, 1.0f), Key(0.8f, 1.06f), Key(1.6f, 1.0f)}});
  idle.tracks.push_back({kLookEntity, TrackProperty::ScaleX, {Key(0.0f, 1.0f), Key(0.8f, 0.97f), Key(1.6f, 1.0f)}});
  idle.tracks.push_back({"BatPivot", TrackProperty::Rotate, {Key(0.0f, -60.0f)}});
  for (const char* eye : {"EyeFront", "EyeBack"}) {
    idle.tracks.push_back({eye, TrackProperty::Frame, {Key(0.0f, 0.0f), Key(1.3f, 2.0f), Key(1.45f, 0.0f)}});
  }

  // A press of the seat's button: a jump with the bat raised.
  auto& hop = animator.AddState(MenuSeatCheck::kHopState, 0.5f);
  hop.nextWhenDone = "Idle";
  hop.tracks.push_back({"", TrackProperty::MoveY, {Key(0.0f, 0.0f), Key(0.2f, 0.45f * scale), Key(0.4f, 0.0f)}});
  hop.tracks.push_back({kLookEntity, TrackProperty::ScaleY, {Key(0.0f, 0.7f), Key(0.1f, 1.25f), Key(0.4f, 1.0f), Key(0.45f, 0.8f), Key(0.5f, 1.0f)}});
  hop.tracks.push_back({kLookEntity, TrackProperty::ScaleX, {Key(0.0f, 1.25f), Key(0.1f, 0.85f), Key(0.4f, 1.0f), Key(0.45f, 1.15f), Key(0.5f, 1.0f)}});
  hop.tracks.push_back({"BatPivot", TrackProperty::Rotate, {Key(0.0f, -60.0f), Key(0.15f, 70.0f), Key(0.45f, 40.0f), Key(0.5f, -60.0f)}});

  // The line-up's changes skip the entrance.
  animator.AddTransition({"Entrance", "Idle", {{PlayerSelection::kQuickAppearFlag, false, true, 0}}});
}

}  // namespace

float MenuFigureLandsSeconds(int seat) { return DropSeconds(seat) + 0.3f; }

engine::Entity& BuildMenuFigure(engine::Runtime& rt, int seat, engine::Vec2 at, float scale) {
  engine::Entity& figure = rt.CreateEntity("MenuPlayer" + std::to_string(seat + 1));
  figure.transform().localPosition = engine::Vec3{at};

  engine::Entity& glow = rt.CreateEntity("TeamIndicator");
  glow.SetParent(&figure);
  glow.transform().localPosition = {0.0f, -0.1f * scale, 0.0f};
  auto& particles = glow.AddComponent<engine::ParticleSystem>();
  particles.sprite = engine::ShapeAtlas::kGlow;
  // Faint particles (the glow's alpha is low), many of them, so they add up
  // to a halo that tells the teams apart.
  particles.sizeUnits = 1.4f * scale;
  particles.endSizeFraction = 1.3f;
  particles.ratePerSecond = 90.0f;
  particles.lifetimeSeconds = 0.9f;
  particles.speedUnitsPerSecond = 0.25f * scale;
  particles.emitRadiusUnits = 0.2f * scale;
  particles.localSpace = true;
  particles.sortingOrder = 5;
  glow.SetActive(false);

  engine::Entity& look = rt.CreateEntity(kLookEntity);
  look.SetParent(&figure);
  look.transform().localScale = {scale, scale, 1.0f};
  BuildLook(rt, look);
  // The bat keeps its own colour through the line-up's tints.
  if (engine::Entity* blade = FindPart(look, "BatBlade")) blade->name = kBaseballBatPart;

  AddFigureStates(figure.AddComponent<engine::Animator>(), seat, scale);

  auto& team = figure.AddComponent<MenuPlayerTeamParticleController>();
  team.playerID = seat;
  team.teamID = seat & 1;
  team.teamIndicatorParticles = glow;
  return figure;
}

}  // namespace game::content
