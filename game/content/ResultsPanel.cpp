// The results panel of a level: one table of the seats in ranking order
// (place, seat colour, score, then the seats each one caught), the two team
// scores of a team match, and the way on (play the arena again, go to the
// menu, or quit).
// Laid out in points of the 1920x1080 reference screen, origin bottom left.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "game/behaviours/AnimationManager.h"
#include "game/behaviours/LayoutGroupController.h"
#include "game/behaviours/SetShownOnStateEnter.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsPanel.h"
#include "game/match/StatisticsPlayerData_UI.h"
#include "game/menu/LoadLevel.h"
#include "game/menu/RestartLevel.h"
#include "game/menu/TeamColorText.h"

namespace game::content {

namespace {

constexpr float kCenterX = 960.0f;
// Drawn above the match overlay.
constexpr int kPlateOrder = 300;
constexpr int kRowOrder = 310;
constexpr int kIconOrder = 320;
constexpr int kTextOrder = 330;

const engine::Color kPlateColor{0.06f, 0.07f, 0.10f, 0.94f};
const engine::Color kShadeColor{0.0f, 0.0f, 0.02f, 0.75f};
const engine::Color kRowBandColor{1.0f, 1.0f, 1.0f, 0.05f};
const engine::Color kHeaderColor{0.70f, 0.72f, 0.78f, 1.0f};
const engine::Color kButtonColor{0.18f, 0.20f, 0.27f, 1.0f};

// The table: rows 60 points apart from the top one down.
constexpr float kTopRowY = 850.0f;
constexpr float kRowStepY = 60.0f;
constexpr float kRowHeight = 52.0f;
constexpr float kPlaceX = 330.0f;
constexpr float kPictureX = 410.0f;
constexpr float kScoreX = 520.0f;
constexpr float kKillsLeftX = 600.0f;
constexpr float kKillsWidth = 1060.0f;
constexpr float kIconSize = 44.0f;
constexpr float kIconSpacing = 6.0f;
constexpr float kRowFontSize = 44.0f;

engine::Entity& Child(engine::Runtime& rt, engine::Entity& parent, const char* name) {
  engine::Entity& e = rt.CreateEntity(name);
  e.SetParent(&parent);
  return e;
}

engine::TextLabel& Label(engine::Entity& e, engine::Vec2 at, float size, engine::TextAlign align, const std::string& text) {
  e.transform().localPosition = engine::Vec3{at};
  auto& label = e.AddComponent<engine::TextLabel>();
  label.screenSpace = true;
  label.fontSize = size;
  label.align = align;
  label.text = text;
  label.sortingOrder = kTextOrder;
  return label;
}

engine::Image& Rect(engine::Entity& e, engine::Vec2 center, engine::Vec2 size, engine::Color color, int order) {
  auto& image = e.AddComponent<engine::Image>();
  image.rect = {center, size};
  image.color = color;
  image.sortingOrder = order;
  return image;
}

// Closed first (its first state is the default), open on "isOpen"; the
// content shows only while open.
engine::Animator& OpenCloseAnimator(engine::Entity& e, std::vector<engine::Ref<engine::Entity>> entities,
                                    std::vector<engine::Ref<engine::Component>> components) {
  auto& animator = e.AddComponent<engine::Animator>();
  for (bool open : {false, true}) {
    auto show = std::make_unique<SetShownOnStateEnter>();
    show->entities = entities;
    show->components = components;
    show->shown = open;
    animator.AddState(open ? "Open" : "Closed").behaviours.push_back(std::move(show));
  }
  animator.AddTransition({"", "Open", {{"isOpen", false, true, 0}}});
  animator.AddTransition({"", "Closed", {{"isOpen", false, false, 0}}});
  return animator;
}

// A seat's picture: a round body with the characters' dark rim.
engine::Image& SeatPicture(engine::Image& image) {
  image.image = engine::ShapeAtlas::kDisc;
  image.outlinePoints = 4.0f;
  return image;
}

engine::Entity& BuildMiniPlayerIcon(engine::Runtime& rt) {
  engine::Entity& icon = rt.CreateEntity(kMiniPlayerTemplate);
  // The row's layout places it; only its size counts.
  SeatPicture(Rect(icon, {0.0f, 0.0f}, {kIconSize, kIconSize}, engine::Color::White(), kIconOrder));
  return icon;
}

StatisticsPlayerData_UI& BuildRow(engine::Runtime& rt, engine::Entity& content, int index) {
  const float y = kTopRowY - kRowStepY * static_cast<float>(index);
  engine::Entity& e = Child(rt, content, "PlayerRow");
  auto& row = e.AddComponent<StatisticsPlayerData_UI>();
  row.miniPlayerTemplate = kMiniPlayerTemplate;
  row.placeText = Label(Child(rt, e, "Place"), {kPlaceX, y}, kRowFontSize, engine::TextAlign::Right, "");
  row.playerImage = SeatPicture(Rect(Child(rt, e, "Picture"), {kPictureX, y}, {kRowHeight, kRowHeight}, engine::Color::White(), kRowOrder));
  row.scoreText = Label(Child(rt, e, "Score"), {kScoreX, y}, kRowFontSize, engine::TextAlign::Center, "");

  engine::Entity& kills = Child(rt, e, "Kills");
  Rect(kills, {kKillsLeftX + kKillsWidth / 2.0f, y}, {kKillsWidth, kRowHeight}, kRowBandColor, kRowOrder);
  auto& layout = kills.AddComponent<engine::HorizontalLayoutGroup>();
  layout.spacing = kIconSpacing;
  layout.paddingLeft = (kRowHeight - kIconSize) / 2.0f;
  layout.paddingRight = layout.paddingLeft;
  kills.AddComponent<LayoutGroupController>();
  row.killsPanel = kills;
  return row;
}

TeamColorText& BuildTeamScore(engine::Runtime& rt, engine::Entity& content, int teamID) {
  engine::Entity& e = Child(rt, content, "TeamScore");
  const float x = teamID == 0 ? kCenterX - 200.0f : kCenterX + 200.0f;
  engine::TextLabel& label = Label(e, {x, 240.0f}, 72.0f, engine::TextAlign::Center, "");
  OpenCloseAnimator(e, {}, {&label});
  auto& team = e.AddComponent<TeamColorText>();
  team.teamID = teamID;
  return team;
}

void BuildButton(engine::Runtime& rt, engine::Entity& content, const char* name, const char* text, float x,
                 std::function<void()> onPress) {
  engine::Entity& e = Child(rt, content, name);
  Label(e, {x, 140.0f}, 48.0f, engine::TextAlign::Center, text);
  Rect(e, {x, 140.0f}, {390.0f, 100.0f}, kButtonColor, kRowOrder);
  auto& button = e.AddComponent<engine::Button>();
  AddPressSound(button);
  button.onClick.Add(std::move(onPress));
}

}  // namespace

void RegisterResultsTemplates(engine::Runtime& runtime) { runtime.RegisterTemplate(kMiniPlayerTemplate, BuildMiniPlayerIcon); }

StatisticsPanel& BuildResultsPanel(engine::Runtime& rt, DeathManager& match) {
  // The panel's root stays active from the start, so the panel registers
  // itself before its first frame; its content shows only while it is open.
  engine::Entity& root = rt.CreateEntity("StatisticsPanel");
  engine::Entity& content = Child(rt, root, "Content");
  // The match stays visible, dimmed, round the table; the overlay's seat
  // rows do not cut into it.
  Rect(Child(rt, content, "Shade"), {kCenterX, 540.0f}, {8000.0f, 8000.0f}, kShadeColor, kPlateOrder - 1).cornerPoints = 0.0f;
  Rect(content, {kCenterX, 545.0f}, {1500.0f, 950.0f}, kPlateColor, kPlateOrder);
  Label(Child(rt, content, "Title"), {kCenterX, 975.0f}, 64.0f, engine::TextAlign::Center, "Results");
  constexpr float kHeaderY = 905.0f;
  Label(Child(rt, content, "PlaceHeader"), {kPlaceX, kHeaderY}, 30.0f, engine::TextAlign::Right, "Place").color = kHeaderColor;
  Label(Child(rt, content, "ScoreHeader"), {kScoreX, kHeaderY}, 30.0f, engine::TextAlign::Center, "Score").color = kHeaderColor;
  Label(Child(rt, content, "CaughtHeader"), {kKillsLeftX, kHeaderY}, 30.0f, engine::TextAlign::Left, "Caught").color =
      kHeaderColor;

  OpenCloseAnimator(root, {&content}, {});
  // Built closed, so nothing in it wakes before the panel opens.
  content.SetActive(false);
  root.AddComponent<AnimationManager>();  // closes the panel on creation
  auto& panel = root.AddComponent<StatisticsPanel>();
  for (int index = 0; index < kMaxSeats; ++index) panel.playerDatas.emplace_back(&BuildRow(rt, content, index));
  panel.teamScore1Text = BuildTeamScore(rt, content, 0);
  panel.teamScore2Text = BuildTeamScore(rt, content, 1);

  // The way on: the arena again, the menu, or out of the game.
  auto& restart = content.AddComponent<RestartLevel>();
  auto& load = content.AddComponent<LoadLevel>();
  engine::Ref<RestartLevel> restartHandle = restart;
  engine::Ref<LoadLevel> loadHandle = load;
  BuildButton(rt, content, "PlayAgainButton", "Play again", kCenterX - 430.0f, [restartHandle] {
    if (restartHandle) restartHandle->RestartNow();
  });
  BuildButton(rt, content, "MenuButton", "Menu", kCenterX, [loadHandle] {
    if (loadHandle) loadHandle->LoadLevelNow(kMenuScene);
  });
  BuildButton(rt, content, "QuitButton", "Quit", kCenterX + 430.0f, [loadHandle] {
    if (loadHandle) loadHandle->ExitAppNow();
  });

  // The match controller raises this 1.5 s after the end of the match.
  match.showStatisticsPanel.Add([] {
    StatisticsPanel* shown = StatisticsPanel::Instance.get();
    if (!shown) return;
    if (auto* animation = shown->entity().GetComponent<AnimationManager>()) animation->OpenPanel();
    shown->FillKilledPlayerPanels();
  });
  return panel;
}

}  // namespace game::content
