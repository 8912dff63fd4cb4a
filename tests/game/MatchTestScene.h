#pragma once

#include <vector>

#include "engine/Runtime.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"

namespace game {

// The registries a level leans on, built in code: match settings, seat
// colours, statistics and a match controller that spawns nobody, so a test
// sets the lives and the elimination order itself. Time runs (scale 1).
struct MatchTestScene {
  static constexpr float kFrameSeconds = 0.1f;

  explicit MatchTestScene(int humanCount = 4, PlayModeSelection mode = PlayModeSelection::Countdown) {
    runtime.log().SetEchoToStderr(false);
    {
      engine::Runtime::CreationBatch batch(runtime);
      settings = &runtime.CreateEntity("settings").AddComponent<PlayerCountManager>();
      settings->loadSavedOptionsOnStart = false;
      settings->playerCount = humanCount;
      settings->selectedPlayMode = mode;

      colors = &runtime.CreateEntity("colors").AddComponent<ColorManager>();
      for (int seat = 0; seat < kMaxSeats; ++seat) colors->playerColors.push_back(SeatColor(seat));

      stats = &runtime.CreateEntity("statistics").AddComponent<StatisticsManager>();

      match = &runtime.CreateEntity("match").AddComponent<DeathManager>();
      match->spawnInitialPlayers = false;
    }
    // The controller freezes time when it spawns nobody; these tests run it.
    runtime.time().SetTimeScale(1.0f);
    match->livesLeft.assign(static_cast<size_t>(kMaxSeats), 3);
  }

  // A distinct, non-white colour per seat.
  static engine::Color SeatColor(int seat) {
    return {0.05f * static_cast<float>(seat), 0.5f, 1.0f - 0.05f * static_cast<float>(seat), 1.0f};
  }

  void Frames(int count) { runtime.StepFrames(count, kFrameSeconds); }

  engine::Runtime runtime;
  PlayerCountManager* settings = nullptr;  // owned by the runtime's entities
  ColorManager* colors = nullptr;
  StatisticsManager* stats = nullptr;
  DeathManager* match = nullptr;
};

}  // namespace game
