#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/RuntimeInstance.h"

namespace game {

// The game's side of phones as seat buttons. A phone that finds no free
// human seat gets one more: the settings registry's player count grows
// (within ten) and is saved under "PlayerCount"; in the menu it grows
// through the line-up control, so its figure appears. Every phone hears its seat's
// label, colour and score. When the line-up grows while a level waits for
// its ready press, the level is set up again (once the phones have stopped
// arriving for a moment), so the new seats play as people, not bots; during
// a match they do from the next one on. One lives for the whole run and
// survives scene loads; a later copy removes itself on creation.
class PhoneControllers : public engine::Component {
 public:
  static inline engine::RuntimeInstance<PhoneControllers> instance;
  static constexpr const char* kPlayerCountKey = "PlayerCount";

  // Real seconds after the last new seat before a waiting level is set up
  // again; phones that arrive together cause one reload.
  float regroupSeconds = 0.6f;

  // One more human seat, if there is room; true when it was opened.
  bool OpenSeatForPhone();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void TellPhonesTheirSeats();

  engine::Event<>::Subscription seatWanted_ = 0;
  double regroupAtSeconds_ = -1.0;  // real time; < 0: nothing to regroup
};

}  // namespace game
