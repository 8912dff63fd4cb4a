#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/input/SeatRegistry.h"
#include "game/menu/PlayerSelection.h"

namespace engine {
class Entity;
class TextLabel;
}  // namespace engine

namespace game {

// A seat's place under its preview figure in the menu: its name and key
// ("P3" over "U"; "Pad" or "Phone" while one holds the seat), "Bot" for a bot,
// nothing for an empty seat. A press of a human seat's key or pad makes its
// figure hop and says "Ready!" for a moment, so players can check their
// buttons before the match.
class MenuSeatCheck : public engine::Component {
 public:
  static constexpr float kReadySeconds = 1.5f;  // real seconds
  static constexpr const char* kHopState = "Hop";

  int seat = 0;                               // set in the scene
  engine::Ref<engine::Entity> figure;         // the seat's preview figure; set in the scene
  engine::Ref<engine::TextLabel> nameLabel;   // set in the scene
  engine::Ref<engine::TextLabel> keyLabel;    // set in the scene
  // The labels wait while the figure's entrance has not yet brought it in.
  float entranceLandsSeconds = 0.0f;          // into the figure's "Entrance"; set in the scene
  static constexpr const char* kEntranceState = "Entrance";

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void HandlePress(const engine::SeatPress& press);
  // The line-up's player count, and what this seat is in it.
  int Players() const;
  PlayerSelection::SeatShown Kind() const;

  double readyUntilSeconds_ = -1.0;
  engine::Event<const engine::SeatPress&>::Subscription pressed_ = 0;
};

}  // namespace game
