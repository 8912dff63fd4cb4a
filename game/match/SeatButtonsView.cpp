/*
 * Copies state owned elsewhere onto the seat buttons by polling it each frame. Start passes the
 * human seat count to the seat registry and takes each control's press count as a baseline. Update
 * then carries visibility, key or device names and new presses over to the plates, printed parts
 * and flash animators.
 */
#include "game/match/SeatButtonsView.h"

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/input/SeatRegistry.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Image.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"

namespace game {

void SeatButtonsView::Start() {
  if (const PlayerCountManager* settings = PlayerCountManager::instance.get()) {
    runtime().seats().SetHumanSeats(settings->playerCount);
  }
  for (Seat& seat : seats) {
    if (const PlayerControlButton* control = seat.control.get()) {
      // Presses delivered before this point count as seen, so they do not light the button on the
      // first frame.
      seat.pressesSeen = runtime().seats().DeliveredCount(control->controlID);
    }
  }
}

void SeatButtonsView::Update() {
  for (ScorePlate& p : scorePlates) {
    const engine::TextLabel* label = p.label.get();
    engine::Entity* plate = p.plate.get();
    const bool shown = label && label->IsEnabled();
    if (plate && plate->ActiveSelf() != shown) plate->SetActive(shown);
  }
  const engine::SeatRegistry& registry = runtime().seats();
  for (Seat& seat : seats) {
    const PlayerControlButton* control = seat.control.get();
    if (!control) continue;
    const engine::Image* image = control->entity().GetComponent<engine::Image>();
    const bool shown = image && image->IsEnabled();
    if (engine::Entity* content = seat.content.get(); content && content->ActiveSelf() != shown) content->SetActive(shown);
    if (engine::TextLabel* key = seat.keyLabel.get()) {
      const std::optional<engine::DeviceId> device = registry.DeviceOfSeat(control->controlID);
      if (!device) {
        key->text = engine::KeyName(registry.SeatKey(control->controlID));
      } else {
        key->text = device->kind == engine::DeviceKind::Remote ? "Phone" : "Pad";
      }
    }
    const uint64_t presses = registry.DeliveredCount(control->controlID);
    // A count that goes from 4 to 6 between two frames gives one flash. A press that arrives while
    // the button is hidden is marked as seen too, so it does not flash later.
    if (presses != seat.pressesSeen) {
      seat.pressesSeen = presses;
      if (engine::Animator* flash = seat.flash.get(); flash && shown) flash->Play("Flash");
    }
  }
}

}  // namespace game
