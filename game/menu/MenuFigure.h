#pragma once

#include <optional>

#include "engine/Math.h"

namespace engine {
class Entity;
}

namespace game {

// The name of the bat among a figure's parts; it keeps its own colour.
inline constexpr const char* kBaseballBatPart = "BaseballBat";

// Tints a menu figure: every sprite in its tree takes `color`, except the
// part named "BaseballBat", which takes `batColor` when one is given and is
// left alone otherwise. A sprite drawn from a picture (the eyes) keeps the
// picture's own colours and takes only the alpha, so a figure can fade out
// whole while its eyes stay white.
void TintMenuFigure(engine::Entity& figure, engine::Color color, std::optional<engine::Color> batColor);

}  // namespace game
