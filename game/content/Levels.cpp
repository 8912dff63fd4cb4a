#include <algorithm>
#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/input/SeatButton.h"
#include "engine/input/SeatRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/behaviours/FPSCounter.h"
#include "game/behaviours/PlayOnTextChange.h"
#include "game/behaviours/ScreenShaker.h"
#include "game/behaviours/SetValueFalse.h"
#include "game/behaviours/ToggleOnKey.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Audio.h"
#include "game/content/CharacterLook.h"
#include "game/content/Content.h"
#include "game/content/Overlay.h"
#include "game/content/PhoneJoin.h"
#include "game/match/ArenaInfo.h"
#include "game/match/DeathManager.h"
#include "game/match/KillFeedDisplay.h"
#include "game/match/KillFeedManager.h"
#include "game/match/MatchClockText.h"
#include "game/match/PauseControl.h"
#include "game/match/PauseUnpause.h"
#include "game/match/PhoneControllers.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerScoreText.h"
#include "game/match/ReadyButton.h"
#include "game/match/SeatButtonsView.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"
#include "game/menu/LoadLevel.h"
#include "game/menu/RestartLevel.h"
#include "game/services/AnalyticsGameDuration.h"
#include "game/services/AnalyticsGameStart.h"

namespace game::content {

namespace {

using engine::TrackProperty;
using engine::Vec2;
using overlay::Label;
using overlay::Node;
using overlay::Plate;

using overlay::kScreenHeight;
using overlay::kScreenWidth;

// Ten seat colours that stay apart from each other and from white (bots) on
// the dark arena, and two team colours.
const char* const kSeatColors[kMaxSeats] = {"#FF4D4D", "#4DA6FF", "#FFD23F", "#5CE65C", "#FF8C1A",
                                            "#B266FF", "#33E0E0", "#FF66C4", "#D7F53B", "#C8A27A"};
const char* const kTeamColors[2] = {"#FF6B4A", "#4AC8FF"};

// The match overlay. Seats 1 to 5 along the top edge, 6 to 10 along the
// bottom, each slot at a fixed fraction of the window's width so that the
// row spreads on a wide window; a slot is the seat's button (its label, its
// key, and the score inside it).
constexpr float kSlotFractions[5] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
constexpr float kSlotFromEdgePoints = 66.0f;
const Vec2 kSeatButtonSize{330.0f, 112.0f};
// Room the arena leaves for the overlay, in points: the seat rows and the
// clock above and below, the pause button and the kill feed at the sides.
constexpr ArenaMargins kLevelMargins{198.0f, 130.0f, 150.0f, 220.0f};
// Text sizes in points; 3 % of the reference height is 32.4 points.
constexpr float kSeatLabelPoints = 46.0f;
constexpr float kKeyLabelPoints = 36.0f;
constexpr float kScorePoints = 46.0f;
const Vec2 kScoreOffset{62.0f, 0.0f};
constexpr float kClockPoints = 60.0f;
constexpr float kClockFromTopPoints = 162.0f;  // just under the top row of seats
constexpr float kLastSecondsPoints = 150.0f;
const engine::Color kPlateColor{0.09f, 0.10f, 0.15f, 0.88f};
const engine::Color kBackgroundColor{0.075f, 0.08f, 0.125f, 1.0f};
// The camera holds the rooms, where the characters run, and this much of
// the wall round them; the rest of the wall may lie under the seat rows, so
// the play fills more of the window.
constexpr float kCameraWallUnits = 0.4f;
// The arena's walls lie under everything else in the world.
constexpr int kWallOrder = -200;

struct Slot {
  Vec2 centre;
  Vec2 anchor;
};

Slot SeatSlot(int seat) {
  const bool top = seat < 5;
  const float fx = kSlotFractions[seat % 5];
  return {{fx * kScreenWidth, top ? kScreenHeight - kSlotFromEdgePoints : kSlotFromEdgePoints}, {fx, top ? 1.0f : 0.0f}};
}

engine::Keyframe Key(float t, float v) { return {t, v}; }

void BuildScoreLabels(engine::Runtime& rt, SeatButtonsView& view) {
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const Slot slot = SeatSlot(seat);
    // The score sits on a dark chip at the button's right end, so the
    // seat-coloured number reads on the seat-coloured button and alone on
    // a bot's slot.
    engine::Entity& e = Node(rt, "PlayerScoreText");
    Label(e, slot.centre + kScoreOffset, slot.anchor, kScorePoints, "0", 40);
    e.AddComponent<PlayerScoreText>().playerID = seat;
    engine::Entity& chip = Node(rt, "ScoreChip", &e);
    Plate(chip, slot.centre + kScoreOffset, {196.0f, 86.0f}, slot.anchor, {0.07f, 0.075f, 0.11f, 1.0f}, 30).cornerPoints = 20.0f;
    view.scorePlates.push_back({e.GetComponent<engine::TextLabel>(), chip});
  }
}

void BuildKillFeed(engine::Runtime& rt) {
  engine::Entity& feed = Node(rt, "KillFeed");
  auto& manager = feed.AddComponent<KillFeedManager>();
  const Vec2 anchor = engine::anchors::kRight;
  for (int slot = 0; slot < 3; ++slot) {
    engine::Entity& e = Node(rt, "KillFeedSlot", &feed);
    const Vec2 centre{kScreenWidth - 108.0f, 640.0f - slot * 96.0f};
    Plate(e, centre, {190.0f, 84.0f}, anchor, kPlateColor, 50).cornerPoints = 40.0f;
    auto& animator = e.AddComponent<engine::Animator>();
    auto& closed = animator.AddState("Closed");
    closed.tracks.push_back({"", TrackProperty::Alpha, {Key(0.0f, 0.0f)}});
    auto& shown = animator.AddState("Shown", 1.6f);
    shown.nextWhenDone = "Closed";
    shown.tracks.push_back({"", TrackProperty::Alpha, {Key(0.0f, 0.0f), Key(0.08f, 1.0f), Key(1.25f, 1.0f), Key(1.6f, 0.0f)}});
    shown.tracks.push_back({"", TrackProperty::MoveX, {Key(0.0f, 80.0f), Key(0.14f, 0.0f)}});
    // The flag falls back as soon as the slot shows, so it can open again.
    auto reset = std::make_unique<SetValueFalse>();
    reset->parameterName = "isOpen";
    shown.behaviours.push_back(std::move(reset));
    animator.AddTransition({"", "Shown", {{"isOpen", false, true, 0}}});
    auto& display = e.AddComponent<KillFeedDisplay>();
    for (int side = 0; side < 2; ++side) {
      engine::Entity& icon = Node(rt, side == 0 ? "Killer" : "Victim", &e);
      auto& image = Plate(icon, centre + Vec2{side == 0 ? -52.0f : 52.0f, 0.0f}, {60.0f, 60.0f}, anchor, engine::Color::White(), 51);
      image.image = engine::ShapeAtlas::kDisc;
      (side == 0 ? display.killerImage : display.victimImage) = image;
    }
    engine::Entity& arrow = Node(rt, "Arrow", &e);
    Label(arrow, centre, anchor, 40.0f, "\xE2\x86\x92", 52);  // the catch, from the catcher to the caught
    manager.feedDisplays.emplace_back(&display);
  }
}

SeatButtonsView& BuildControlButtons(engine::Runtime& rt) {
  engine::Entity& viewEntity = Node(rt, "SeatButtons");
  auto& view = viewEntity.AddComponent<SeatButtonsView>();
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const Slot slot = SeatSlot(seat);
    engine::Entity& e = Node(rt, "PlayerControlButton");
    auto& image = Plate(e, slot.centre, kSeatButtonSize, slot.anchor, engine::Color::White(), 20);
    image.cornerPoints = 26.0f;
    auto& button = e.AddComponent<engine::Button>();
    e.AddComponent<engine::SeatButton>().seat = seat;
    auto& control = e.AddComponent<PlayerControlButton>();
    control.controlID = seat;
    engine::Ref<PlayerControlButton> handle = control;
    button.onClick.Add([handle] {
      if (handle) handle->HandleClick();
    });

    // What is printed on the button, shown with it.
    engine::Entity& content = Node(rt, "Content", &e);
    engine::Entity& name = Node(rt, "SeatLabel", &content);
    Label(name, slot.centre + Vec2{-112.0f, 18.0f}, slot.anchor, kSeatLabelPoints, "P" + std::to_string(seat + 1), 41);
    engine::Entity& key = Node(rt, "KeyLabel", &content);
    auto& keyLabel = Label(key, slot.centre + Vec2{-112.0f, -28.0f}, slot.anchor, kKeyLabelPoints,
                           engine::KeyName(engine::SeatRegistry::DefaultKeys()[static_cast<size_t>(seat)]), 41);
    keyLabel.color = {1.0f, 1.0f, 1.0f, 0.92f};
    engine::Entity& glow = Node(rt, "Glow", &content);
    auto& glowImage = glow.AddComponent<engine::Image>();
    glowImage.rect = image.rect;
    glowImage.cornerPoints = image.cornerPoints;
    glowImage.sortingOrder = 21;

    // A press lights the button for a moment.
    auto& animator = e.AddComponent<engine::Animator>();
    auto& idle = animator.AddState("Idle");
    idle.tracks.push_back({"Glow", TrackProperty::Alpha, {Key(0.0f, 0.0f)}});
    auto& flash = animator.AddState("Flash", 0.25f);
    flash.nextWhenDone = "Idle";
    flash.tracks.push_back({"Glow", TrackProperty::Alpha, {Key(0.0f, 0.7f), Key(0.25f, 0.0f)}});
    flash.tracks.push_back({"", TrackProperty::Scale, {Key(0.0f, 1.08f), Key(0.25f, 1.0f)}});

    view.seats.push_back({control, content, keyLabel, animator, 0});
  }
  return view;
}

engine::Entity& BuildReadyButton(engine::Runtime& rt) {
  engine::Entity& e = Node(rt, "ReadyButton");
  const Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
  Label(e, centre + Vec2{0.0f, 22.0f}, engine::anchors::kCenter, 104.0f, "Ready?", 91);
  auto& plate = Plate(e, centre, {640.0f, 250.0f}, engine::anchors::kCenter, kPlateColor, 90);
  plate.cornerPoints = 40.0f;
  engine::Entity& hint = Node(rt, "ReadyHint", &e);
  Label(hint, centre + Vec2{0.0f, -70.0f}, engine::anchors::kCenter, 36.0f, "click, Enter, or a pad's A", 91).color = {0.85f, 0.88f, 1.0f, 1.0f};
  auto& animator = e.AddComponent<engine::Animator>();
  auto& pulse = animator.AddState("Pulse", 1.2f);
  pulse.loop = true;
  pulse.tracks.push_back({"", TrackProperty::Scale, {Key(0.0f, 1.0f), Key(0.6f, 1.05f), Key(1.2f, 1.0f)}});
  auto& button = e.AddComponent<engine::Button>();
  button.focusPriority = 10;
  auto& ready = e.AddComponent<ReadyButton>();
  engine::Ref<ReadyButton> handle = ready;
  button.onClick.Add([handle] {
    if (handle) handle->SetReady();
  });
  // The level's analytics: the start is reported before the first frame,
  // the length is measured from the moment the match runs.
  engine::Entity& analytics = rt.CreateEntity("Analytics");
  analytics.AddComponent<AnalyticsGameStart>();
  engine::Ref<AnalyticsGameDuration> duration = analytics.AddComponent<AnalyticsGameDuration>();
  ready.matchReleased.Add([duration] {
    if (duration) duration->StartTime();
  });
  return e;
}

engine::Entity& TextButton(engine::Runtime& rt, const char* name, engine::Entity& parent, Vec2 at, const std::string& text, int focus) {
  engine::Entity& e = Node(rt, name, &parent);
  Plate(e, at, {440.0f, 124.0f}, engine::anchors::kCenter, {0.2f, 0.23f, 0.34f, 1.0f}, 201).cornerPoints = 30.0f;
  Label(e, at, engine::anchors::kCenter, 58.0f, text, 202);
  e.AddComponent<engine::Button>().focusPriority = focus;
  return e;
}

void BuildPause(engine::Runtime& rt, engine::Entity& readyButton) {
  engine::Entity& e = Node(rt, "Pause");
  e.AddComponent<PauseUnpause>();
  auto& control = e.AddComponent<PauseControl>();
  control.readyButton = readyButton.GetComponent<ReadyButton>();
  engine::Ref<PauseControl> handle = control;

  // The pause button at the left edge; a pad reaches it only by moving the
  // focus there, so its A never pauses by chance.
  engine::Entity& button = Node(rt, "PauseButton", &e);
  const Vec2 at{72.0f, kScreenHeight / 2};
  Plate(button, at, {100.0f, 100.0f}, engine::anchors::kLeft, kPlateColor, 60).cornerPoints = 24.0f;
  auto& press = button.AddComponent<engine::Button>();
  press.focusPriority = -1;
  press.onClick.Add([handle] {
    if (handle) handle->TogglePause();
  });
  for (float dx : {-14.0f, 14.0f}) {
    engine::Entity& bar = Node(rt, "PauseBar", &button);
    auto& image = bar.AddComponent<engine::Image>();
    image.rect = {at + Vec2{dx, 0.0f}, {16.0f, 50.0f}, engine::anchors::kLeft};
    image.cornerPoints = 5.0f;
    image.sortingOrder = 61;
  }

  engine::Entity& panel = Node(rt, "PausePanel", &e);
  auto& shade = panel.AddComponent<engine::Image>();
  shade.rect = {{kScreenWidth / 2, kScreenHeight / 2}, {8000.0f, 8000.0f}};
  shade.color = {0.0f, 0.0f, 0.02f, 0.62f};
  shade.cornerPoints = 0.0f;
  shade.sortingOrder = 200;
  engine::Entity& title = Node(rt, "PausedTitle", &panel);
  Label(title, {kScreenWidth / 2, 720.0f}, engine::anchors::kCenter, 110.0f, "Paused", 202);
  engine::Entity& resume = TextButton(rt, "ResumeButton", panel, {kScreenWidth / 2, 520.0f}, "Resume", 20);
  resume.GetComponent<engine::Button>()->onClick.Add([handle] {
    if (handle) handle->Resume();
  });
  auto& restart = panel.AddComponent<RestartLevel>();
  engine::Ref<RestartLevel> restartHandle = restart;
  engine::Entity& again = TextButton(rt, "RestartButton", panel, {kScreenWidth / 2, 380.0f}, "Restart", 0);
  again.GetComponent<engine::Button>()->onClick.Add([restartHandle] {
    if (restartHandle) restartHandle->RestartNow();
  });
  auto& load = panel.AddComponent<LoadLevel>();
  engine::Ref<LoadLevel> loadHandle = load;
  engine::Entity& menu = TextButton(rt, "MenuButton", panel, {kScreenWidth / 2, 240.0f}, "Menu", 0);
  menu.GetComponent<engine::Button>()->onClick.Add([loadHandle] {
    if (loadHandle) loadHandle->LoadLevelNow(kMenuScene);
  });
  panel.SetActive(false);
  control.pausePanel = panel;
}

// The camera the renderer looks through; its shaker moves it a little on a
// catch and holds it at the origin otherwise.
void BuildCamera(engine::Runtime& rt) {
  engine::Entity& camera = rt.CreateEntity(kCameraName);
  camera.AddComponent<ScreenShaker>();
}

DeathManager& BuildMatchController(engine::Runtime& rt) {
  engine::Entity& e = Node(rt, "DeathManager");
  auto& match = e.AddComponent<DeathManager>();
  match.playerTemplate = kPlayerTemplate;
  // The clock label under the controller shows the last ten seconds, large,
  // pulsing with every second.
  engine::Entity& clock = Node(rt, "TimeLeftText", &e);
  auto& label = Label(clock, {kScreenWidth / 2, kScreenHeight - 290.0f}, engine::anchors::kTop, kLastSecondsPoints, "", 70);
  label.color = {1.0f, 0.86f, 0.32f, 1.0f};
  auto& animator = clock.AddComponent<engine::Animator>();
  animator.AddState("Still");
  auto& pulse = animator.AddState("Pulse", 0.35f);
  pulse.nextWhenDone = "Still";
  pulse.tracks.push_back({"", TrackProperty::Scale, {Key(0.0f, 1.45f), Key(0.35f, 1.0f)}});
  clock.AddComponent<PlayOnTextChange>();
  return match;
}

void BuildClockAndCounters(engine::Runtime& rt) {
  engine::Entity& clock = Node(rt, "MatchClock");
  Label(clock, {kScreenWidth / 2, kScreenHeight - kClockFromTopPoints}, engine::anchors::kTop, kClockPoints, "");
  clock.AddComponent<MatchClockText>();

  // The frame-time counter, shown and hidden with F3.
  engine::Entity& counter = Node(rt, "FrameTimeCounter");
  auto& label = Label(counter, {24.0f, kScreenHeight - 170.0f}, engine::anchors::kTopLeft, 34.0f, "", 250);
  label.align = engine::TextAlign::Left;
  counter.AddComponent<FPSCounter>();
  counter.SetActive(false);
  engine::Entity& keys = Node(rt, "DebugKeys");
  keys.AddComponent<ToggleOnKey>().target = counter;
}

}  // namespace

// The arena as the level draws it: its walls (everything inside its bounds
// but outside its rooms) and solid parts are static sprites, so they are
// drawn once into the background; parts that turn after all are found out by
// the renderer. The camera on the level's camera entity fits the bounds.
void DressArena(engine::Runtime& rt, const ArenaMargins& margins) {
  const ArenaInfo* info = rt.FindFirst<ArenaInfo>();
  Vec2 lo{-10.0f, -10.0f};
  Vec2 hi{10.0f, 10.0f};
  engine::Color background = kBackgroundColor;
  if (info) {
    lo = info->boundsMin;
    hi = info->boundsMax;
    background = info->backgroundColor;
    engine::Entity& walls = Node(rt, "Walls");
    walls.transform().localPosition = engine::Vec3{(lo + hi) * 0.5f};
    auto& wall = walls.AddComponent<engine::SpriteRenderer>();
    wall.shape = engine::SpriteShape::Rectangle;
    wall.size = hi - lo;
    wall.color = info->wallColor;
    wall.sortingOrder = kWallOrder;
    wall.isStatic = true;
    for (const std::vector<Vec2>& outline : info->rooms) {
      engine::Entity& room = Node(rt, "RoomFloor");
      auto& inside = room.AddComponent<engine::SpriteRenderer>();
      inside.shape = engine::SpriteShape::Polygon;
      inside.points = outline;
      inside.color = background;
      inside.sortingOrder = kWallOrder + 1;
      inside.isStatic = true;
    }
  }
  for (engine::Entity* e : rt.FindWithTag("Arena")) {
    if (auto* sprite = e->GetComponent<engine::SpriteRenderer>()) sprite->isStatic = true;
  }

  engine::Entity* cameraEntity = rt.FindByName(kCameraName);
  if (!cameraEntity) cameraEntity = &Node(rt, kCameraName);
  auto& camera = cameraEntity->AddComponent<engine::Camera>();
  Vec2 roomsMin = hi;
  Vec2 roomsMax = lo;
  if (info) {
    for (const std::vector<Vec2>& outline : info->rooms) {
      for (const Vec2& p : outline) {
        roomsMin = {std::min(roomsMin.x, p.x), std::min(roomsMin.y, p.y)};
        roomsMax = {std::max(roomsMax.x, p.x), std::max(roomsMax.y, p.y)};
      }
    }
  }
  if (roomsMin.x >= roomsMax.x || roomsMin.y >= roomsMax.y) {
    roomsMin = lo;  // no rooms: the whole arena
    roomsMax = hi;
  }
  const Vec2 wall{kCameraWallUnits, kCameraWallUnits};
  camera.boundsMin = {std::max(lo.x, roomsMin.x - wall.x), std::max(lo.y, roomsMin.y - wall.y)};
  camera.boundsMax = {std::min(hi.x, roomsMax.x + wall.x), std::min(hi.y, roomsMax.y + wall.y)};
  camera.backgroundColor = background;
  camera.marginTopPoints = margins.topPoints;
  camera.marginBottomPoints = margins.bottomPoints;
  camera.marginLeftPoints = margins.leftPoints;
  camera.marginRightPoints = margins.rightPoints;
}

std::vector<engine::Color> SeatColors() {
  std::vector<engine::Color> out;
  for (const char* hex : kSeatColors) out.push_back(*ParseHexColor(hex));
  return out;
}

void BuildRegistries(engine::Runtime& runtime) {
  engine::Entity& settings = runtime.CreateEntity("PlayerCountManager");
  settings.AddComponent<PlayerCountManager>();

  engine::Entity& colors = runtime.CreateEntity("ColorManager");
  auto& colorManager = colors.AddComponent<ColorManager>();
  colorManager.originalColors = SeatColors();
  colorManager.playerColors = colorManager.originalColors;
  for (const char* hex : kTeamColors) colorManager.teamColors.push_back(*ParseHexColor(hex));
  // Every seat swings the same bat.
  colorManager.playerWeapons.assign(kMaxSeats, engine::ShapeAtlas::kBat);

  engine::Entity& stats = runtime.CreateEntity("StatisticsManager");
  stats.AddComponent<StatisticsManager>();

  engine::Entity& phones = runtime.CreateEntity("PhoneControllers");
  phones.AddComponent<PhoneControllers>();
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
      DressArena(rt, kLevelMargins);
      SeatButtonsView& seats = BuildControlButtons(rt);
      BuildScoreLabels(rt, seats);
      BuildKillFeed(rt);
      engine::Entity& ready = BuildReadyButton(rt);
      // Beside the ready button, gone with it: phones join before the start.
      BuildPhoneJoinCard(rt, {kScreenWidth - 225.0f, kScreenHeight / 2}, engine::anchors::kRight, &ready);
      BuildPause(rt, ready);
      BuildClockAndCounters(rt);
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
