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
#include "game/content/Overlay.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/SpeedBonus.h"
#include "game/match/TimeManager.h"
#include "game/menu/BackKeyQuit.h"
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
const engine::Color kPanelColor{0.08f, 0.09f, 0.13f, 0.92f};
// Above the field and the heads-up line; the panels above everything.
constexpr int kHudOrder = 40;
constexpr int kEndOrder = 150;
constexpr int kPanelOrder = 200;
// The arena fits between the line of scores at the top and the button at the bottom.
constexpr ArenaMargins kOnlineMargins{100.0f, 175.0f, 40.0f, 40.0f};

using overlay::ButtonLook;
using overlay::Label;
using overlay::Node;
using overlay::Plate;
using overlay::TextButton;

engine::Entity& BuildOnlineCharacter(engine::Runtime& rt, const char* name, bool bot) {
  const CharacterParts parts = BuildCharacterParts(rt, name);
  engine::Entity& root = *parts.root;
  root.AddComponent<net::NetworkView>();
  SetUpCharacterMovement(root.AddComponent<PlayerMovementOnline>(), parts);
  root.AddComponent<NetworkPositionPrediction>();
  auto& color = root.AddComponent<PlayerColorOnline>();
  color.renderersToChange.emplace_back(parts.sprite);
  color.isBotUseRandomColor = bot;
  if (bot) root.AddComponent<BotMovement_Online>();
  parts.killArea->AddComponent<PlayerKillAreaOnline>();
  return root;
}

// A dark plate with a line of text and a button under it that leads back
// to the menu.
engine::Entity& MessagePanel(engine::Runtime& rt, const char* name, const std::string& text, const char* buttonText,
                             engine::TextLabel** label) {
  engine::Entity& panel = Node(rt, name);
  const engine::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
  Plate(panel, centre, {1500.0f, 440.0f}, engine::anchors::kCenter, kPanelColor, kPanelOrder).cornerPoints = 36.0f;
  *label = &Label(Node(rt, "MessageText", &panel), centre + engine::Vec2{0.0f, 90.0f}, engine::anchors::kCenter, 60.0f, text,
                  kPanelOrder + 1);
  ButtonLook look;
  look.size = {560.0f, 130.0f};
  look.order = kPanelOrder + 1;
  engine::Entity& button = TextButton(rt, "BackButton", &panel, centre + engine::Vec2{0.0f, -90.0f}, engine::anchors::kCenter,
                                      buttonText, look, [&rt] {
                                        if (NetworkLeaveRoom* leave = rt.FindFirst<NetworkLeaveRoom>()) leave->ReturnToMenu();
                                      });
  // Enter or a pad's A takes the way back too.
  button.GetComponent<engine::Button>()->focusPriority = 20;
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
    engine::Entity& e = Node(rt, "PlayerScoreTextOnline");
    Label(e, {x, kScreenHeight - 50.0f}, engine::anchors::kCenter, 44.0f, "", kHudOrder);
    e.AddComponent<PlayerScoreTextOnline>().playerID = seat;
  }
  // The one button of this device's player, in its seat's colour; a click,
  // Enter or a pad's A flips.
  engine::Entity& buttonEntity = Node(rt, "PlayerControlButtonOnline");
  Plate(buttonEntity, {kScreenWidth / 2, 90.0f}, {360.0f, 130.0f}, engine::anchors::kCenter, engine::Color::White(), kHudOrder)
      .cornerPoints = 26.0f;
  auto& button = buttonEntity.AddComponent<engine::Button>();
  button.focusPriority = 10;
  auto& control = buttonEntity.AddComponent<PlayerControlButtonOnline>();
  engine::Ref<PlayerControlButtonOnline> handle = control;
  button.onClick.Add([handle] {
    if (handle) handle->HandleClick();
  });

  // The end panel opens through its flag; its labels stay empty until then.
  engine::Entity& endPanel = Node(rt, "EndscorePanel");
  endPanel.tag = "EndscorePanel";
  auto& animator = endPanel.AddComponent<engine::Animator>();
  animator.AddState("Closed");
  animator.AddState("Open");
  animator.AddTransition({"Closed", "Open", {{"isOpen", false, true, 0}}});
  animator.AddTransition({"Open", "Closed", {{"isOpen", false, false, 0}}});
  Label(Node(rt, "EndscoreText", &endPanel), {kScreenWidth / 2, kScreenHeight / 2 + 60.0f}, engine::anchors::kCenter, 88.0f, "", kEndOrder);
  engine::Entity& countdown = Node(rt, "ReturnToMenuText", &endPanel);
  Label(countdown, {kScreenWidth / 2, kScreenHeight / 2 - 60.0f}, engine::anchors::kCenter, 56.0f, "", kEndOrder);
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
  auto& connector = room.AddComponent<RoomConnector>();
  connector.noInternetConnectionTemplate = kNoConnectionTemplate;
  connector.progressText = Label(Node(rt, "ConnectingText", &room), {kScreenWidth / 2, kScreenHeight / 2 + 250.0f},
                                 engine::anchors::kCenter, 56.0f, "", kEndOrder);
  auto& leave = room.AddComponent<NetworkLeaveRoom>();
  // The way back is the menu; a build without one (online tests) goes back to its first scene.
  leave.levelToLoad = rt.HasScene(kMenuScene) ? std::string(kMenuScene) : rt.SceneNames().empty() ? std::string() : rt.SceneNames().front();
  // The way back at any moment, connected or not: its button, Escape or a
  // pad's back button leave the room (the others see the character go) and
  // open the menu.
  ButtonLook leaveLook;
  leaveLook.size = {240.0f, 100.0f};
  leaveLook.textPoints = 44.0f;
  leaveLook.order = kHudOrder;
  engine::Entity& leaveButton = TextButton(rt, "LeaveButton", nullptr, {kScreenWidth - 150.0f, 90.0f}, engine::anchors::kCenter,
                                           "Menu", leaveLook, [&rt] {
                                             if (NetworkLeaveRoom* l = rt.FindFirst<NetworkLeaveRoom>()) l->ReturnToMenu();
                                           });
  // Enter flips: the way out takes the focus only when it is moved there.
  leaveButton.GetComponent<engine::Button>()->focusPriority = -1;
  room.AddComponent<BackKeyQuit>().backButtons = {engine::Ref<engine::Button>(leaveButton.GetComponent<engine::Button>())};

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
    DressArena(rt, kOnlineMargins);
    BuildOnlineControllers(rt);
    BuildOnlineHud(rt);
  });
}

}  // namespace game::content
