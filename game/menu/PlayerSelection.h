#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
class TextLabel;
}  // namespace engine

namespace game {

// The menu's player-count control (two arrow buttons) and the row of ten
// preview figures that shows the line-up: humans in their seat colours,
// bots in white, empty seats invisible. Stores "PlayerCount" and writes the
// settings registry's playerCount.
class PlayerSelection : public engine::Component {
 public:
  static constexpr const char* kPlayerCountKey = "PlayerCount";
  // Name of the preview figures' animation flag that skips their entrance.
  static constexpr const char* kQuickAppearFlag = "QuickAppear";

  // What a figure shows for its seat: a human, a bot, or nobody. A lone
  // player always has a bot beside it, whatever the bot settings say.
  enum class SeatShown { Human, Bot, Empty };
  static SeatShown ShownAs(int seat, int playerCount, bool botsOn, int fill);

  int minPlayers = 1;
  int maxPlayers = 10;
  int playerCount = 1;                                // read from "PlayerCount" before the first frame
  engine::Ref<engine::TextLabel> playerTextLabel;     // set in the scene
  std::vector<engine::Ref<engine::Entity>> menuPlayers;  // the ten figures, index = seat; set in the scene

  // Bound to the arrow buttons: one more or one fewer, within the bounds;
  // both save, refresh the figures and skip their entrance.
  void IncreasePlayers();
  void DecreasePlayers();
  // Colours, shows or hides every figure for the current line-up and
  // refreshes each figure's team indicator.
  void VisualizeSelectedPlayers();
  // Figures appear at once instead of through their entrance animation.
  void ForceMenuPlayersVisibility();

  void Start() override;

 private:
  void SaveAndShow();
};

}  // namespace game
