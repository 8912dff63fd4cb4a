#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// Tints a character with its seat's colour once, before its first frame;
// bots are white.
class PlayerColor : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SpriteRenderer>> renderersToChange;
  engine::Color myColor = engine::Color::White();

  void Start() override;
};

}  // namespace game
