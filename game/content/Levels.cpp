#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/behaviours/ScreenShaker.h"
#include "game/behaviours/SetValueFalse.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/match/DeathManager.h"
#include "game/match/KillFeedDisplay.h"
#include "game/match/KillFeedManager.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerScoreText.h"
#include "game/match/ReadyButton.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"

namespace game::content {

namespace {

void BuildScoreLabels(engine::Runtime& rt) {
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const float x = 120.0f + seat * (kScreenWidth - 240.0f) / (kMaxSeats - 1);
    engine::Entity& e = OverlayText(rt, "PlayerScoreText", {x, kScreenHeight - 50.0f}, 44.0f, "0");
    e.AddComponent<PlayerScoreText>().playerID = seat;
  }
}

void BuildKillFeed(engine::Runtime& rt) {
  engine::Entity& feed = rt.CreateEntity("KillFeed");
  auto& manager = feed.AddComponent<KillFeedManager>();
  for (int slot = 0; slot < 3; ++slot) {
    engine::Entity& e = rt.CreateEntity("KillFeedSlot");
    e.SetParent(&feed);
    auto& animator = e.AddComponent<engine::Animator>();
    animator.AddState("Closed");
    auto& shown = animator.AddState("Shown", 1.2f);
    shown.nextWhenDone = "Closed";
    // The flag falls back as soon as the slot shows, so it can open again.
    auto reset = std::make_unique<SetValueFalse>();
    reset->parameterName = "isOpen";
    shown.behaviours.push_back(std::move(reset));
    animator.AddTransition({"", "Shown", {{"isOpen", false, true, 0}}});
    auto& display = e.AddComponent<KillFeedDisplay>();
    const float y = kScreenHeight - 140.0f - slot * 70.0f;
    for (int side = 0; side < 2; ++side) {
      engine::Entity& icon = rt.CreateEntity(side == 0 ? "Killer" : "Victim");
      icon.SetParent(&e);
      auto& image = icon.AddComponent<engine::Image>();
      image.rect = {{kScreenWidth - 200.0f + side * 110.0f, y}, {60.0f, 60.0f}};
      (side == 0 ? display.killerImage : display.victimImage) = image;
    }
    manager.feedDisplays.emplace_back(&display);
  }
}

void BuildControlButtons(engine::Runtime& rt) {
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    engine::Entity& e = rt.CreateEntity("PlayerControlButton");
    auto& image = e.AddComponent<engine::Image>();
    const float x = 96.0f + seat * (kScreenWidth - 192.0f) / (kMaxSeats - 1);
    image.rect = {{x, 80.0f}, {150.0f, 110.0f}};
    auto& button = e.AddComponent<engine::Button>();
    auto& control = e.AddComponent<PlayerControlButton>();
    control.controlID = seat;
    engine::Ref<PlayerControlButton> handle = control;
    button.onClick.Add([handle] {
      if (handle) handle->HandleClick();
    });
  }
}

void BuildReadyButton(engine::Runtime& rt) {
  engine::Entity& e = OverlayText(rt, "ReadyButton", {kScreenWidth / 2, kScreenHeight / 2}, 96.0f, "Ready?");
  auto& image = e.AddComponent<engine::Image>();
  image.rect = {{kScreenWidth / 2, kScreenHeight / 2}, {520.0f, 200.0f}};
  image.color = {0.1f, 0.1f, 0.15f, 0.85f};
  auto& button = e.AddComponent<engine::Button>();
  auto& ready = e.AddComponent<ReadyButton>();
  engine::Ref<ReadyButton> handle = ready;
  button.onClick.Add([handle] {
    if (handle) handle->SetReady();
  });
}

// The camera the renderer looks through; its shaker moves it a little on a
// catch and holds it at the origin otherwise.
void BuildCamera(engine::Runtime& rt) {
  engine::Entity& camera = rt.CreateEntity(kCameraName);
  camera.AddComponent<ScreenShaker>();
}

DeathManager& BuildMatchController(engine::Runtime& rt) {
  engine::Entity& e = rt.CreateEntity("DeathManager");
  auto& match = e.AddComponent<DeathManager>();
  match.playerTemplate = kPlayerTemplate;
  // The clock label under the controller shows the last ten seconds.
  engine::Entity& clock = OverlayText(rt, "TimeLeftText", {kScreenWidth / 2, kScreenHeight - 130.0f}, 80.0f, "");
  clock.SetParent(&e);
  return match;
}

}  // namespace

engine::Entity& OverlayText(engine::Runtime& rt, const char* name, engine::Vec2 at, float size, const std::string& text) {
  engine::Entity& e = rt.CreateEntity(name);
  e.transform().localPosition = engine::Vec3{at};
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.fontSize = size;
  label.text = text;
  return e;
}

void BuildRegistries(engine::Runtime& runtime) {
  engine::Entity& settings = runtime.CreateEntity("PlayerCountManager");
  settings.AddComponent<PlayerCountManager>();

  engine::Entity& colors = runtime.CreateEntity("ColorManager");
  auto& colorManager = colors.AddComponent<ColorManager>();
  for (const char* hex : kSeatColors) colorManager.originalColors.push_back(*ParseHexColor(hex));
  colorManager.playerColors = colorManager.originalColors;
  for (const char* hex : kTeamColors) colorManager.teamColors.push_back(*ParseHexColor(hex));
  for (int seat = 0; seat < kMaxSeats; ++seat) colorManager.playerWeapons.push_back("weapon" + std::to_string(seat));

  engine::Entity& stats = runtime.CreateEntity("StatisticsManager");
  stats.AddComponent<StatisticsManager>();
}

std::string LevelSceneName(const std::string& arenaName) { return "Level_" + arenaName; }

void RegisterLevels(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas) {
  RegisterAudio(runtime);
  RegisterCharacterTemplates(runtime);
  RegisterResultsTemplates(runtime);
  RegisterArenaTemplates(runtime);
  for (const std::string& arena : arenas->Names()) {
    runtime.RegisterScene(LevelSceneName(arena), [arena, arenas](engine::Runtime& rt) {
      SetUpLayers(rt);
      BuildRegistries(rt);
      std::vector<std::string> errors;
      bool reloaded = false;
      const ArenaData* data = arenas->Refresh(arena, errors, &reloaded);
      for (const std::string& line : errors) rt.log().Error(line);
      if (reloaded) rt.log().Info("arena \"" + arena + "\" changed on disk and was read again");
      if (data) BuildArena(rt, *data);
      BuildCamera(rt);
      BuildScoreLabels(rt);
      BuildKillFeed(rt);
      BuildControlButtons(rt);
      BuildReadyButton(rt);
      BuildResultsPanel(rt, BuildMatchController(rt));
      BuildLevelAudio(rt);
    });
  }
  RegisterOnlineLevels(runtime, arenas);
}

void RegisterLevels(engine::Runtime& runtime) {
  std::vector<std::string> errors;
  std::shared_ptr<ArenaCatalog> arenas = LoadArenaCatalog(errors);
  for (const std::string& line : errors) runtime.log().Error(line);
  RegisterLevels(runtime, std::move(arenas));
}

void RestartMatch(engine::Runtime& runtime) { runtime.LoadScene(runtime.ActiveSceneName()); }

}  // namespace game::content
