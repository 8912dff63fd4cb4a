#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class Entity;
class TextLabel;
}  // namespace engine

namespace game {

class PlayerControlButton;

// The look of the level's seat buttons: what is printed on a button (its
// seat label and its key, or "Pad" or "Phone" while a gamepad or a phone
// holds the seat) shows
// only while the button does, and every press the seat receives, from any
// device, lights the button. Before its first frame it tells the seat
// registry how many seats are human, so gamepads know where to go.
class SeatButtonsView : public engine::Component {
 public:
  struct Seat {
    engine::Ref<PlayerControlButton> control;
    engine::Ref<engine::Entity> content;     // the printed parts, children of the button
    engine::Ref<engine::TextLabel> keyLabel;
    engine::Ref<engine::Animator> flash;     // plays "Flash" on a press
    uint64_t pressesSeen = 0;
  };
  std::vector<Seat> seats;  // set in the scene, by seat
  // The plates behind the score labels, shown while their label is.
  struct ScorePlate {
    engine::Ref<engine::TextLabel> label;
    engine::Ref<engine::Entity> plate;
  };
  std::vector<ScorePlate> scorePlates;

  void Start() override;
  void Update() override;
};

}  // namespace game
