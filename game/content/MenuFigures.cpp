// The menu's figures: a character as it looks in a match, standing still in
// a row, with a team glow at its feet.
#include <string>
#include <tuple>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/Content.h"
#include "game/menu/MenuFigure.h"
#include "game/menu/MenuPlayerTeamParticleController.h"
#include "game/menu/PlayerSelection.h"

namespace game::content {

namespace {

constexpr float kBodyDiameterUnits = 0.9f;
constexpr int kFigureOrder = 10;
const engine::Color kBatColor = engine::Color::White();

engine::Entity& Part(engine::Runtime& rt, engine::Entity& parent, const char* name, engine::Vec2 at) {
  engine::Entity& e = rt.CreateEntity(name);
  e.SetParent(&parent);
  e.transform().localPosition = engine::Vec3{at};
  return e;
}

}  // namespace

engine::Entity& BuildMenuFigure(engine::Runtime& rt, int seat, engine::Vec2 at, float scale) {
  engine::Entity& figure = rt.CreateEntity("MenuPlayer" + std::to_string(seat + 1));
  figure.transform().localPosition = engine::Vec3{at};

  engine::Entity& glow = Part(rt, figure, "TeamIndicator", {0.0f, -0.35f * scale});
  auto& particles = glow.AddComponent<engine::ParticleSystem>();
  particles.sizeUnits = 1.2f * scale;
  particles.ratePerSecond = 30.0f;
  particles.lifetimeSeconds = 0.9f;
  particles.speedUnitsPerSecond = 0.4f;
  glow.SetActive(false);

  engine::Entity& look = Part(rt, figure, "Look", {0.0f, 0.0f});
  look.transform().localScale = {scale, scale, 1.0f};
  auto& body = look.AddComponent<engine::SpriteRenderer>();
  body.shape = engine::SpriteShape::Circle;
  body.size = {kBodyDiameterUnits, kBodyDiameterUnits};
  body.sortingOrder = kFigureOrder;
  for (const auto& [name, x, y, size] : {std::tuple{"EyeFront", 0.23f, 0.13f, 0.31f}, std::tuple{"EyeBack", 0.0f, 0.16f, 0.27f}}) {
    auto& eye = Part(rt, look, name, {x, y}).AddComponent<engine::SpriteRenderer>();
    eye.image = "eye_open";
    eye.size = {size, size};
    eye.sortingOrder = kFigureOrder + 1;
  }
  engine::Entity& pivot = Part(rt, look, "BatPivot", {0.34f, -0.06f});
  pivot.transform().localRotationDegrees = -60.0f;
  auto& bat = Part(rt, pivot, kBaseballBatPart, {0.2f, 0.0f}).AddComponent<engine::SpriteRenderer>();
  bat.shape = engine::SpriteShape::Capsule;
  bat.size = {0.46f, 0.15f};
  bat.color = kBatColor;
  bat.sortingOrder = kFigureOrder + 2;

  // Waits hidden, comes in one after another, then breathes; "QuickAppear"
  // skips the entrance, "Hop" answers a press of the seat's button.
  auto& animator = figure.AddComponent<engine::Animator>();
  animator.AddState("Entrance", 7.0f).nextWhenDone = "Idle";
  animator.AddState("Idle");
  animator.AddState("Hop", 0.45f).nextWhenDone = "Idle";
  animator.AddTransition({"Entrance", "Idle", {{PlayerSelection::kQuickAppearFlag, false, true, 0}}});

  auto& team = figure.AddComponent<MenuPlayerTeamParticleController>();
  team.playerID = seat;
  team.teamID = seat & 1;
  team.teamIndicatorParticles = glow;
  return figure;
}

}  // namespace game::content
