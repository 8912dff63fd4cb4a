#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace game::content {

// Plays the game by itself, for demos and tests: presses the menu's play
// button a moment after the menu opens, presses the level's ready button
// once the characters are in, presses every human seat through the seat
// registry at the intervals a bot flips (3 to 8 s for the first press,
// then 1 to 6 s), and a while after the match has ended presses the results
// panel's `afterMatchButton` ("play again", or "menu" for the whole road;
// without the button it reloads the level). It lives across scene loads, so
// it goes on match after match.
class Autoplay : public engine::Component {
 public:
  float playAgainAfterSeconds = 8.0f;  // after the end, in game time
  float playFromMenuAfterSeconds = 3.0f;  // after the menu opens, in game time
  // The names of the results panel's buttons.
  static constexpr const char* kPlayAgainButton = "PlayAgainButton";
  static constexpr const char* kMenuButton = "MenuButton";
  std::string afterMatchButton = kPlayAgainButton;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Reset();

  bool readyPressed_ = false;
  double menuOpenedAt_ = -1.0;
  double endedAt_ = -1.0;
  std::vector<double> nextPressSeconds_;
  engine::Event<const std::string&>::Subscription loaded_ = 0;
};

}  // namespace game::content
