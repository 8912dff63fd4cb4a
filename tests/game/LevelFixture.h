#pragma once

#include "engine/Runtime.h"
#include "engine/input/Input.h"
#include "game/content/Content.h"
#include "game/match/PlayerCountManager.h"

namespace game {

// The game's own level scene in the hall, three human seats and bots,
// stepped by hand in 0.02 s frames.
struct LevelFixture {
  static constexpr float kFrameSeconds = 0.02f;
  engine::Runtime rt;

  explicit LevelFixture(int humans = 3) {
    rt.log().SetEchoToStderr(false);
    rt.random().Seed(11);
    content::RegisterLevels(rt);
    rt.LoadSceneNow(content::LevelSceneName("hall"));
    PlayerCountManager::instance->playerCount = humans;
  }
  // A key that goes down between frames, then the frame that hears it.
  void Key(engine::Key key) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::KeyDown;
    e.key = key;
    rt.input().Push(e);
    rt.Step(kFrameSeconds);
  }
};

}  // namespace game
