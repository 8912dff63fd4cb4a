#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/BotMovement.h"
#include "game/match/DeathManager.h"
#include "game/match/KillFeedDisplay.h"
#include "game/match/KillFeedManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"

namespace game {

// A local match built in code around the test arena: the game's layer
// matrix and character template, the settings, colour and statistics
// registries, a three-slot kill feed and, when asked for, a match controller
// that spawns nobody by itself. Frames are 0.02 s, one physics step each.
// Everything the runtime owns stays valid until the fixture goes away,
// unless a test removes it.
struct MatchFixture {
  static constexpr float kFrameSeconds = 0.02f;

  struct Options {
    int humans = 4;
    PlayModeSelection mode = PlayModeSelection::Countdown;
    bool teamGame = false;
    bool arena = true;
    bool matchController = false;
  };

  MatchFixture() : MatchFixture(Options{}) {}
  explicit MatchFixture(Options options) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    runtime.random().Seed(20240611);
    content::SetUpLayers(runtime);
    content::RegisterCharacterTemplates(runtime);
    {
      engine::Runtime::CreationBatch batch(runtime);
      settings = &runtime.CreateEntity("settings").AddComponent<PlayerCountManager>();
      settings->loadSavedOptionsOnStart = false;
      settings->playerCount = options.humans;
      settings->selectedPlayMode = options.mode;
      settings->isTeamGame = options.teamGame;

      colors = &runtime.CreateEntity("colors").AddComponent<ColorManager>();
      for (int seat = 0; seat < kMaxSeats; ++seat) colors->playerColors.push_back(SeatColor(seat));
      colors->originalColors = colors->playerColors;
      colors->teamColors = {TeamColor(0), TeamColor(1)};

      stats = &runtime.CreateEntity("statistics").AddComponent<StatisticsManager>();

      feed = &runtime.CreateEntity("kill feed").AddComponent<KillFeedManager>();
      for (int slot = 0; slot < 3; ++slot) {
        engine::Entity& e = runtime.CreateEntity("kill feed slot");
        feedAnimators.push_back(&e.AddComponent<engine::Animator>());
        feed->feedDisplays.emplace_back(&e.AddComponent<KillFeedDisplay>());
      }

      if (options.arena) content::BuildTestArena(runtime);
      if (options.matchController) {
        engine::Entity& e = runtime.CreateEntity("match");
        match = &e.AddComponent<DeathManager>();
        match->playerTemplate = content::kPlayerTemplate;
        match->spawnInitialPlayers = false;
      }
    }
    // A controller that spawns nobody freezes time; these matches run.
    runtime.time().SetTimeScale(1.0f);
  }

  // A distinct, non-white colour per seat.
  static engine::Color SeatColor(int seat) {
    return {0.1f * static_cast<float>(seat), 0.6f, 1.0f - 0.1f * static_cast<float>(seat), 1.0f};
  }
  static engine::Color TeamColor(int team) {
    return team == 0 ? engine::Color{1.0f, 0.3f, 0.2f, 1.0f} : engine::Color{0.2f, 0.7f, 1.0f, 1.0f};
  }

  // Seats of the match as the initial spawn would set them up, without
  // creating anybody.
  void PrepareSeats(int totalPlayers, int lives) {
    match->totalPlayers = totalPlayers;
    match->livesLeft.assign(static_cast<size_t>(totalPlayers), lives);
  }

  // A character of the game's template for a seat, made the way the match
  // controller makes one (a human loses the bot controller). It starts in
  // the next frame.
  PlayerMovement& Drop(int seat, engine::Vec2 at, bool bot = false) {
    engine::Entity* e = runtime.Instantiate(content::kPlayerTemplate, engine::Vec3{at}, 0.0f);
    PlayerMovement* movement = e->GetComponent<PlayerMovement>();
    if (bot) {
      e->GetComponent<BotMovement>()->botID = seat;
      movement->isBot = true;
    } else {
      runtime.Destroy(*e->GetComponent<BotMovement>());
    }
    movement->playerID = seat;
    return *movement;
  }

  // Turns a started character into a runner on a straight line: no turning
  // towards the centre, its right axis along `rotationDegrees`.
  static void Aim(PlayerMovement& character, engine::Vec2 at, float rotationDegrees) {
    character.rotateTowardsCenter = false;
    character.transform().SetPosition(engine::Vec3{at});
    character.transform().SetRotationDegrees(rotationDegrees);
    character.oldPosition = engine::Vec3{at};
  }

  // A started character running straight along +x through the open arena
  // (above the block, below the ceiling): it neither turns nor falls, so
  // characters lined up a little apart meet exactly where a test puts them.
  static void LineUp(PlayerMovement& character, engine::Vec2 at) {
    Aim(character, at, 0.0f);
    character.rotateTowardsGround = false;
    character.gravity = 0.0f;
    character.gravityMoveSpeed = 0.0f;
  }
  // Spots far enough apart that characters started there meet nobody in
  // their first frame.
  static engine::Vec2 Parking(int seat) { return {-14.0f + 3.0f * static_cast<float>(seat), -6.0f}; }

  void Frames(int count) { runtime.StepFrames(count, kFrameSeconds); }
  void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrameSeconds))); }
  bool FramesUntil(const std::function<bool()>& condition, float maxSeconds) {
    return runtime.StepUntil(condition, maxSeconds, kFrameSeconds);
  }
  double Now() const { return runtime.time().GameTime(); }

  std::vector<std::string> Infos() { return runtime.log().CapturedTexts(engine::LogLevel::Info); }
  std::vector<std::string> Errors() { return runtime.log().CapturedTexts(engine::LogLevel::Error); }
  size_t Count(const std::string& text) { return runtime.log().CountCaptured(text); }

  // Whether any kill-feed slot was told to open since the last call.
  bool TakeKillFeedFlash() {
    bool opened = false;
    for (engine::Animator* animator : feedAnimators) {
      opened = opened || animator->GetBool("isOpen");
      animator->SetBool("isOpen", false);
    }
    return opened;
  }

  std::vector<PlayerMovement*> CharactersOfSeat(int seat) const {
    std::vector<PlayerMovement*> out;
    for (PlayerMovement* c : runtime.FindAll<PlayerMovement>()) {
      if (c->playerID == seat) out.push_back(c);
    }
    return out;
  }

  engine::Runtime runtime;
  // All owned by the runtime's entities.
  PlayerCountManager* settings = nullptr;
  ColorManager* colors = nullptr;
  StatisticsManager* stats = nullptr;
  KillFeedManager* feed = nullptr;
  std::vector<engine::Animator*> feedAnimators;
  DeathManager* match = nullptr;
};

}  // namespace game
