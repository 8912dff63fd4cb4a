#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RuntimeInstance.h"

namespace game {

// The online scene's fixed colour per seat: online characters, seat labels
// and the control button take these, not the players' own colour choices.
class ColorManagerOnline : public engine::Component {
 public:
  static inline engine::RuntimeInstance<ColorManagerOnline> instance;

  std::vector<engine::Color> playerColors;  // index = seat; set in the scene

  // White for a seat outside the table (a bot's negative id among them).
  engine::Color GetPlayerColor(int index) const;

  void Awake() override;
};

}  // namespace game
