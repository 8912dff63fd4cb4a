#pragma once

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "game/content/Content.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/PlayerMovementOnline.h"
#include "game/online/PlayerScoreTextOnline.h"
#include "game/online/RoomConnector.h"

namespace game {

// The online arena without a room: the connector stays put, so the scene's
// components can be driven by hand. Characters made here are local copies
// of the online templates, with unbound views.
struct OfflineScene {
  static constexpr float kFrameSeconds = 0.02f;

  OfflineScene() {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    runtime.random().Seed(77);
    content::RegisterLevels(runtime);
    runtime.LoadSceneNow(content::OnlineSceneName(content::kOnlineArena));
    runtime.FindFirst<RoomConnector>()->AutoConnect = false;
    match = DeathManagerOnline::instance.get();
    // Past the scene's freeze at its start.
    runtime.StepFrames(20, kFrameSeconds);
  }

  PlayerMovementOnline& Character(int seat, engine::Vec2 at = {}, bool bot = false) {
    engine::Entity* e = runtime.Instantiate(bot ? content::kOnlineBotTemplate : content::kOnlinePlayerTemplate,
                                            engine::Vec3{at}, 0.0f);
    auto* movement = e->GetComponent<PlayerMovementOnline>();
    movement->playerID = seat;
    return *movement;
  }
  std::string LabelText(int seat) {
    for (PlayerScoreTextOnline* label : runtime.FindAll<PlayerScoreTextOnline>()) {
      if (label->playerID == seat) return label->entity().GetComponent<engine::TextLabel>()->text;
    }
    return "<none>";
  }
  void Frames(int n) { runtime.StepFrames(n, kFrameSeconds); }

  engine::Runtime runtime;
  DeathManagerOnline* match = nullptr;  // owned by the scene
};

}  // namespace game
