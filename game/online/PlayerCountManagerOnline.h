#pragma once

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"

namespace game {

// The online scene's bot settings; no menu writes them. Lives as long as the
// scene; a second one in the scene removes its own entity.
class PlayerCountManagerOnline : public engine::Component {
 public:
  static inline engine::RuntimeInstance<PlayerCountManagerOnline> instance;

  bool botEnabled = true;
  int minPlayersBotFillCount = 10;  // characters the first bot fill aims at

  void Awake() override;
};

}  // namespace game
