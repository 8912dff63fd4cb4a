#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/View.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/CharacterLook.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/SpeedBonus.h"
#include "game/match/TimeManager.h"
#include "game/menu/ColorManager.h"
#include "game/online/BotMovement_Online.h"
#include "game/online/ColorManagerOnline.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/NetworkLeaveRoom.h"
#include "game/online/NetworkPositionPrediction.h"
#include "game/online/OnJoinedInstantiateZippoloPlayer.h"
#include "game/online/PlayerColorOnline.h"
#include "game/online/PlayerControlButtonOnline.h"
#include "game/online/PlayerCountManagerOnline.h"
#include "game/online/PlayerKillAreaOnline.h"
#include "game/online/PlayerMovementOnline.h"
#include "game/online/PlayerScoreTextOnline.h"
#include "game/online/ReturnToMenuText.h"
#include "game/online/RoomConnector.h"
#include "game/online/SpeedBonusOnline.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game::content {

namespace {

constexpr float kScreenWidth = engine::ScreenView::kReferenceWidth;
constexpr float kScreenHeight = engine::ScreenView::kReferenceHeight;
const engine::Color kPanelColor{0.08f, 0.09f, 0.13f, 0.9f};

// A line of text on the screen overlay, light with a dark rim, at a point of
// the reference screen.
engine::Entity& OverlayText(engine::Runtime& rt, const char* name, engine::Vec2 at, float points,
                            const std::string& text) {
  engine::Entity& e = rt.CreateEntity(name);
  e.transform().localPosition = engine::Vec3{at};
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.fontSize = points;
  label.text = text;
  label.outlineFraction = kTextRimFraction;
  return e;
}

engine::Entity& BuildOnlineCharacter(engine::Runtime& rt, const char* name, bool bot) {
  const CharacterParts parts = BuildCharacterParts(rt, name);
  engine::Entity& root = *parts.root;
  root.AddComponent<net::NetworkView>();
  auto& movement = root.AddComponent<PlayerMovementOnline>();
  movement.currentSpeed = kCharacterRunSpeed;
  movement.gravity = kCharacterGravity;
  movement.groundLayerMask = kGroundMask;
  movement.rotateTowardsGround = true;
  movement.playerHitParticles = kHitParticlesTemplate;
  movement.playerDeathParticles = kDeathParticlesTemplate;
  movement.plusScoreTextTemplate = kPlusScoreTemplate;
  movement.playerSpawnTextTemplate = kSpawnTextTemplate;
  movement.groundCheck = parts.groundCheck;
  movement.myKillArea = parts.killArea;
  movement.shieldIndicatorParticles = parts.shieldIndicator;
  root.AddComponent<NetworkPositionPrediction>();
  auto& color = root.AddComponent<PlayerColorOnline>();
  color.renderersToChange.emplace_back(parts.sprite);
  color.isBotUseRandomColor = bot;
  if (bot) root.AddComponent<BotMovement_Online>();
  parts.killArea->AddComponent<PlayerKillAreaOnline>();
  return root;
}

// A dark plate with a line of text and a button under it.
engine::Entity& MessagePanel(engine::Runtime& rt, const char* name, const std::string& text, const char* buttonText,
                             engine::TextLabel** label) {
  engine::Entity& panel = rt.CreateEntity(name);
  auto& plate = panel.AddComponent<engine::Image>();
  plate.rect = {{kScreenWidth / 2, kScreenHeight / 2}, {1100.0f, 420.0f}};
  plate.color = kPanelColor;
  plate.sortingOrder = 200;
  engine::Entity& line = OverlayText(rt, "MessageText", {kScreenWidth / 2, kScreenHeight / 2 + 80.0f}, 56.0f, text);
  line.SetParent(&panel);
  *label = line.GetComponent<engine::TextLabel>();
  engine::Entity& button = OverlayText(rt, "BackButton", {kScreenWidth / 2, kScreenHeight / 2 - 90.0f}, 52.0f, buttonText);
  button.SetParent(&panel);
  auto& image = button.AddComponent<engine::Image>();
  image.rect = {{kScreenWidth / 2, kScreenHeight / 2 - 90.0f}, {560.0f, 130.0f}};
  image.color = {0.22f, 0.25f, 0.36f, 1.0f};
  image.sortingOrder = 201;
  auto& control = button.AddComponent<engine::Button>();
  control.onClick.Add([&rt] {
    if (NetworkLeaveRoom* leave = rt.FindFirst<NetworkLeaveRoom>()) leave->ReturnToMenu();
  });
  return panel;
}

engine::Entity& BuildNoConnection(engine::Runtime& rt) {
  engine::TextLabel* label = nullptr;
  return MessagePanel(rt, kNoConnectionTemplate, "No connection to the room service.", "Back to menu", &label);
}

// The arena's pickups, as the arena builder made them for a local match,
// become online pickups in the same place with the same kind and values, and
// a view of the scene each, named alike on every device by their order.
void MakePickupsOnline(engine::Runtime& rt, engine::Entity& arena) {
  int index = 0;
  for (SpeedBonus* local : arena.GetComponentsInChildren<SpeedBonus>()) {
    engine::Entity& e = local->entity();
    e.AddComponent<net::NetworkView>().sceneViewKey = "Pickup" + std::to_string(index++);
    auto& online = e.AddComponent<SpeedBonusOnline>();
    online.myBonusType = static_cast<SpeedBonusOnline::BonusType>(local->myBonusType);
    online.bonusSpeedValue = local->bonusSpeedValue;
    online.time = local->time;
    online.timeToReadyUp = local->timeToReadyUp;
    online.collectBonusParticles = local->collectBonusParticles;
    online.bonusReadyParticles = local->bonusReadyParticles;
    rt.Destroy(*local);  // never awoken: the scene is still being built
  }
}

void BuildOnlineHud(engine::Runtime& rt) {
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const float x = 120.0f + seat * (kScreenWidth - 240.0f) / (kMaxSeats - 1);
    engine::Entity& e = OverlayText(rt, "PlayerScoreTextOnline", {x, kScreenHeight - 50.0f}, 44.0f, "");
    e.AddComponent<PlayerScoreTextOnline>().playerID = seat;
  }
  engine::Entity& buttonEntity = rt.CreateEntity("PlayerControlButtonOnline");
  auto& image = buttonEntity.AddComponent<engine::Image>();
  image.rect = {{kScreenWidth / 2, 90.0f}, {360.0f, 130.0f}};
  auto& button = buttonEntity.AddComponent<engine::Button>();
  auto& control = buttonEntity.AddComponent<PlayerControlButtonOnline>();
  engine::Ref<PlayerControlButtonOnline> handle = control;
  button.onClick.Add([handle] {
    if (handle) handle->HandleClick();
  });

  // The end panel opens through its flag; its labels stay empty until then.
  engine::Entity& endPanel = rt.CreateEntity("EndscorePanel");
  endPanel.tag = "EndscorePanel";
  auto& animator = endPanel.AddComponent<engine::Animator>();
  animator.AddState("Closed");
  animator.AddState("Open");
  animator.AddTransition({"Closed", "Open", {{"isOpen", false, true, 0}}});
  animator.AddTransition({"Open", "Closed", {{"isOpen", false, false, 0}}});
  OverlayText(rt, "EndscoreText", {kScreenWidth / 2, kScreenHeight / 2 + 60.0f}, 88.0f, "").SetParent(&endPanel);
  engine::Entity& countdown = OverlayText(rt, "ReturnToMenuText", {kScreenWidth / 2, kScreenHeight / 2 - 60.0f}, 56.0f, "");
  countdown.SetParent(&endPanel);
  countdown.AddComponent<ReturnToMenuText>();
}

void BuildOnlineControllers(engine::Runtime& rt) {
  engine::Entity& settings = rt.CreateEntity("PlayerCountManagerOnline");
  settings.AddComponent<PlayerCountManagerOnline>();

  engine::Entity& colors = rt.CreateEntity("ColorManagerOnline");
  auto& colorManager = colors.AddComponent<ColorManagerOnline>();
  colorManager.playerColors = SeatColors();

  engine::Entity& match = rt.CreateEntity("DeathManagerOnline");
  match.AddComponent<net::NetworkView>().sceneViewKey = "DeathManagerOnline";
  match.AddComponent<DeathManagerOnline>().botTemplate = kOnlineBotTemplate;

  engine::Entity& spawner = rt.CreateEntity("OnJoinedInstantiateZippoloPlayer");
  spawner.AddComponent<OnJoinedInstantiateZippoloPlayer>().templatesToInstantiate = {kOnlinePlayerTemplate};

  engine::Entity& room = rt.CreateEntity("RoomConnector");
  room.AddComponent<RoomConnector>().noInternetConnectionTemplate = kNoConnectionTemplate;
  auto& leave = room.AddComponent<NetworkLeaveRoom>();
  // The way back is the menu; a build without one (online tests) goes back to its first scene.
  leave.levelToLoad = rt.HasScene(kMenuScene) ? std::string(kMenuScene) : rt.SceneNames().empty() ? std::string() : rt.SceneNames().front();
  engine::TextLabel* message = nullptr;
  engine::Entity& panel = MessagePanel(rt, "ConnectionMessagePanel", "", "Back to menu", &message);
  panel.SetActive(false);
  leave.messagePanel = panel;
  leave.messageText = message;
}

}  // namespace

std::string OnlineSceneName(const std::string& arenaName) { return "Online_" + arenaName; }

void RegisterOnlineLevels(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas) {
  runtime.RegisterTemplate(kOnlinePlayerTemplate,
                           [](engine::Runtime& rt) -> engine::Entity& { return BuildOnlineCharacter(rt, kOnlinePlayerTemplate, false); });
  runtime.RegisterTemplate(kOnlineBotTemplate,
                           [](engine::Runtime& rt) -> engine::Entity& { return BuildOnlineCharacter(rt, kOnlineBotTemplate, true); });
  runtime.RegisterTemplate(kNoConnectionTemplate, BuildNoConnection);
  runtime.RegisterScene(OnlineSceneName(kOnlineArena), [arenas](engine::Runtime& rt) {
    net::RoomSession& session = net::RoomSession::Ensure(rt);
    session.AllowNetworkTemplate(kOnlinePlayerTemplate);
    session.AllowNetworkTemplate(kOnlineBotTemplate);
    SetUpLayers(rt);
    rt.CreateEntity("TimeManager").AddComponent<TimeManager>();
    std::vector<std::string> errors;
    const ArenaData* data = arenas->Refresh(kOnlineArena, errors);
    for (const std::string& line : errors) rt.log().Error(line);
    if (data) MakePickupsOnline(rt, BuildArena(rt, *data));
    BuildOnlineControllers(rt);
    BuildOnlineHud(rt);
  });
}

}  // namespace game::content
