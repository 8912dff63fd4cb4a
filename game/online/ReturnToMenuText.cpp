#include "game/online/ReturnToMenuText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "game/online/NetworkLeaveRoom.h"

namespace game {

void ReturnToMenuText::Start() { myTextLabel = entity().GetComponent<engine::TextLabel>(); }

void ReturnToMenuText::StartCountdown() {
  if (countdownStarted) return;
  // Started before its first frame (the end came in the frame it was made).
  if (!myTextLabel) myTextLabel = entity().GetComponent<engine::TextLabel>();
  countdownStarted = true;
  StartRoutine(CountDownAndReturnToMenu());
}

engine::Routine ReturnToMenuText::CountDownAndReturnToMenu() {
  while (timeLeft > 0.0f) {
    timeLeft -= runtime().time().DeltaTime();
    // Whole seconds, halves rounded away from zero; the last frame may pass
    // below zero, which still reads 0.
    if (engine::TextLabel* label = myTextLabel.get()) {
      label->text = "Back to menu in " + std::to_string(std::lround(std::max(timeLeft, 0.0f)));
    }
    co_await engine::EndOfFrame();
  }
  if (NetworkLeaveRoom* leave = runtime().FindFirst<NetworkLeaveRoom>()) leave->LeaveRoomAndLoadLevel();
}

}  // namespace game
