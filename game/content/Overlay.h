#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Entity;
class Image;
class Runtime;
class TextLabel;
}  // namespace engine

namespace game::content {

// Builders of the screen overlay's pieces, in points of the 1920 by 1080
// reference screen (origin bottom left), shared by the menu and the levels.
namespace overlay {

inline constexpr float kScreenWidth = 1920.0f;
inline constexpr float kScreenHeight = 1080.0f;

// The smallest side of anything a finger presses, in points (about 9 % of
// the screen's height).
inline constexpr float kFingerPoints = 100.0f;

// Text sizes in points; 3 % of the reference height is 32.4 points.
inline constexpr float kTitlePoints = 96.0f;
inline constexpr float kButtonTextPoints = 52.0f;
inline constexpr float kBodyTextPoints = 44.0f;
inline constexpr float kSmallTextPoints = 36.0f;

extern const engine::Color kPlateColor;     // dark panels
extern const engine::Color kButtonColor;    // a plain button
extern const engine::Color kAccentColor;    // the one button that goes on (play)
extern const engine::Color kHeaderColor;    // section headers
extern const engine::Color kShadeColor;     // behind a question

// A new entity, under `parent` when one is given.
engine::Entity& Node(engine::Runtime& rt, const char* name, engine::Entity* parent = nullptr);
// A line of light text with a dark rim, standing at `at` on the screen.
engine::TextLabel& Label(engine::Entity& e, engine::Vec2 at, float points, const std::string& text, int order);
// A rounded plate.
engine::Image& Plate(engine::Entity& e, engine::Vec2 at, engine::Vec2 size, engine::Color color, int order);
// A plate with its text that runs `onPress`, with the press sound.
engine::Entity& TextButton(engine::Runtime& rt, const char* name, engine::Entity* parent, engine::Vec2 at, engine::Vec2 size,
                           const std::string& text, engine::Color color, int order, std::function<void()> onPress);

}  // namespace overlay
}  // namespace game::content
