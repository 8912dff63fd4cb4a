#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "services/net/NetworkBehaviour.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// Tints an online character with its seat's colour from the scene's table,
// or, on the bot template, with a light colour of its own drawn on each
// device. The tint is applied again whenever a player enters the room.
class PlayerColorOnline : public net::NetworkBehaviour {
 public:
  // Light colours have every channel at least this bright.
  static constexpr float kMinBotChannel = 0.5f;

  std::vector<engine::Ref<engine::SpriteRenderer>> renderersToChange;
  engine::Color myColor = engine::Color::White();  // chosen before the first frame
  bool isBotUseRandomColor = false;

  void Start() override;
  void OnPlayerEnteredRoom(net::ActorNumber actor) override;

 private:
  void ApplyColor();
};

}  // namespace game
