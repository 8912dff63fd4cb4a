#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace engine {
class Entity;
class Runtime;
class TextLabel;
}  // namespace engine

namespace game::content {

// Builders of the screen overlay's pieces, shared by the menu and the
// levels, in points of the 1920 by 1080 reference screen (origin bottom
// left), each kept at its distance to its anchor (see engine/ui/Image.h).
namespace overlay {

inline constexpr float kScreenWidth = 1920.0f;
inline constexpr float kScreenHeight = 1080.0f;

// The smallest side of anything a finger presses, in points (about 9 % of
// the screen's height).
inline constexpr float kFingerPoints = 100.0f;
// Text is never drawn smaller than this fraction of the window's height.
inline constexpr float kMinTextFraction = 0.031f;

// The dark edge round light plates.
inline constexpr engine::Color kEdgeColor{0.03f, 0.03f, 0.05f, 1.0f};

// A new entity, under `parent` when one is given.
engine::Entity& Node(engine::Runtime& rt, const char* name, engine::Entity* parent = nullptr);
// Light text with a dark rim, standing at `at` on the screen whatever its
// parent's place, readable from the couch on any window shape.
engine::TextLabel& Label(engine::Entity& e, engine::Vec2 at, engine::Vec2 anchor, float points, const std::string& text,
                         int order = 30);
// A rounded plate; a light one gets a dark rim.
engine::Image& Plate(engine::Entity& e, engine::Vec2 at, engine::Vec2 size, engine::Vec2 anchor, engine::Color color,
                     int order = 10);

// A plate with its text that runs `onPress`, with the press sound.
struct ButtonLook {
  engine::Vec2 size{360.0f, 120.0f};
  engine::Color color{0.20f, 0.23f, 0.34f, 1.0f};
  float textPoints = 52.0f;
  int order = 10;
};
engine::Entity& TextButton(engine::Runtime& rt, const char* name, engine::Entity* parent, engine::Vec2 at, engine::Vec2 anchor,
                           const std::string& text, const ButtonLook& look, std::function<void()> onPress);

}  // namespace overlay
}  // namespace game::content
