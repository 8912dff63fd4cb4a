#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace game::content {

// Plays the game by itself, for demos and tests: presses the level's ready
// button once the characters are in, presses every human seat through the
// seat registry at the intervals a bot flips (3 to 8 s for the first press,
// then 1 to 6 s), and a while after the match has ended presses "play
// again" (or reloads the level when there is no such button). It lives
// across scene loads, so it goes on match after match.
class Autoplay : public engine::Component {
 public:
  float playAgainAfterSeconds = 8.0f;  // after the end, in game time
  // The name of the results panel's play-again button.
  static constexpr const char* kPlayAgainButton = "PlayAgainButton";

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Reset();

  bool readyPressed_ = false;
  double endedAt_ = -1.0;
  std::vector<double> nextPressSeconds_;
  engine::Event<const std::string&>::Subscription loaded_ = 0;
};

}  // namespace game::content
