#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

// A text label in a team's colour.
class TeamColorText : public engine::Component {
 public:
  int teamID = 0;

  void SetText(const std::string& t);
  void Start() override;
};

}  // namespace game
