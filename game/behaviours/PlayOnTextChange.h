#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

// Plays an animator state of its entity whenever the text of its label
// changes to something not empty: the countdown pulses with every second.
class PlayOnTextChange : public engine::Component {
 public:
  std::string stateName = "Pulse";

  void Update() override;

 private:
  std::string lastText_;
};

}  // namespace game
