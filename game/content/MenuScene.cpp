// The menu scene: the line-up of ten figures and the match setup, the
// colour screen, the arena choice and the question before quitting; and the
// splash scene that leads to it. The overlay is laid out in points of the
// 1920 by 1080 reference screen, origin bottom left; the figures stand in a
// world of 32 by 18 units round the origin, 60 points a unit, which the
// camera fits to the window as the overlay is fitted, so the two stay
// together on every window shape.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/ColorPickerArea.h"
#include "engine/ui/ControlGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundOnOff.h"
#include "game/audio/SoundOnOffMixerSlider.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/content/MenuLayout.h"
#include "game/content/MenuScreens.h"
#include "game/content/OnlinePlay.h"
#include "game/content/ServicePanels.h"
#include "game/content/Overlay.h"
#include "game/content/PhoneJoin.h"
#include "game/content/StoredSettings.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/TimeManager.h"
#include "game/menu/AllowAllCrystalsToggle.h"
#include "game/menu/AllowShieldToggle.h"
#include "game/menu/ApplyColorsToPlayerSelection.h"
#include "game/menu/BackKeyQuit.h"
#include "game/menu/BotSelection.h"
#include "game/menu/ColorManager.h"
#include "game/menu/CountdownOrLivesToggle.h"
#include "game/menu/GameTimeSelection.h"
#include "game/menu/MapSelectionButton.h"
#include "game/menu/MapSelectionManager.h"
#include "game/menu/MenuSeatCheck.h"
#include "game/menu/PlayerCustomizationScript.h"
#include "game/menu/PlayerCustomizationSelection.h"
#include "game/menu/PlayerSelection.h"
#include "game/menu/StartRandomGameButton.h"
#include "game/menu/TeamGameToggle.h"
#include "game/menu/WaitAndLoadLevel.h"
#include "game/services/LockedArenaGate.h"
#include "game/services/UnlockableButton.h"

namespace game::content {

namespace {

using engine::Vec2;
using overlay::ButtonLook;
using overlay::Label;
using overlay::Node;
using overlay::Plate;
using overlay::TextButton;
namespace anchors = engine::anchors;
namespace layout = menu_layout;

// Drawing orders: the setup, a screen over it, a question over both.
constexpr int kSetupOrder = 20;
// Pieces add small steps to their layer's base, up to 2 in the setup and up to 5 on a screen, so
// the gaps keep a whole layer under the next: a step of 5 here gives 205, still well below the
// question's 400.
constexpr int kScreenOrder = 200;
constexpr int kQuestionOrder = 400;

constexpr float kTitlePoints = 104.0f;
constexpr float kBodyPoints = 44.0f;
constexpr float kSmallPoints = 34.0f;

const engine::Color kBackgroundColor{0.075f, 0.08f, 0.125f, 1.0f};
// A screen covers the setup whole.
const engine::Color kScreenColor = kBackgroundColor;
// Partly transparent, unlike kScreenColor, so the setup stays visible, darkened, behind the
// question.
const engine::Color kShadeColor{0.0f, 0.0f, 0.02f, 0.75f};
const engine::Color kButtonColor{0.20f, 0.23f, 0.34f, 1.0f};
const engine::Color kPlayColor{0.13f, 0.62f, 0.34f, 1.0f};
const engine::Color kToggleColor{0.16f, 0.18f, 0.27f, 1.0f};
const engine::Color kSliderColor{0.22f, 0.25f, 0.36f, 1.0f};
const engine::Color kHeaderColor{0.66f, 0.71f, 0.84f, 1.0f};
const engine::Color kHintColor{1.0f, 0.72f, 0.3f, 1.0f};
const engine::Color kTickColor{0.45f, 0.95f, 0.55f, 1.0f};
const engine::Color kCrossColor{1.0f, 0.45f, 0.4f, 1.0f};

// What a watched video unlocks: two arenas, by their level scene, and four
// colours beside the seat colours, each stored under its key once unlocked.
struct LockedArena {
  // The catalogue's name for the arena, not its scene name; ArenaUnlockKey converts it before
  // comparing.
  const char* arena;
  // Renaming a key would leave an unlock already stored under the old name unseen.
  const char* unlockKey;
};
const LockedArena kLockedArenas[] = {{"maze", "UnlockedArena_maze"}, {"mill", "UnlockedArena_mill"}};
struct LockedColour {
  const char* hex;
  const char* unlockKey;
};
// Each hex value must parse, because BuildColourScreen dereferences the parsed result directly.
// The order here is the order down the column of locked swatches.
const LockedColour kLockedColours[] = {{"#7A5CFF", "UnlockedColour_7A5CFF"},
                                       {"#BDEBFF", "UnlockedColour_BDEBFF"},
                                       {"#FF7F66", "UnlockedColour_FF7F66"},
                                       {"#2EE6A8", "UnlockedColour_2EE6A8"}};
// Over everything the menu shows: its screens and its question.
constexpr int kServicePanelOrder = 500;

// The key a locked arena's unlock is stored under, or nullptr for an arena
// that is open from the start.
const char* ArenaUnlockKey(const MenuArena& arena) {
  // MenuArena carries the scene name and not the catalogue's name, so each table entry goes
  // through LevelSceneName before the two are compared. A nullptr result makes BuildArenaScreen
  // give the card neither a lock nor a gate.
  for (const LockedArena& locked : kLockedArenas) {
    if (arena.sceneName == LevelSceneName(locked.arena)) return locked.unlockKey;
  }
  return nullptr;
}

// Sets just the size, colour and drawing order; the rest of the look keeps its defaults, and
// callers that need another text size change textPoints on the result.
ButtonLook Look(Vec2 size, engine::Color color, int order) {
  ButtonLook look;
  look.size = size;
  look.color = color;
  look.order = order;
  return look;
}

// A switch: a plate with its mark at the left end and its name beside.
engine::Toggle& Switch(engine::Runtime& rt, const char* name, engine::Entity& parent, const layout::Place& at, const std::string& text) {
  // On a plate 100 points high the name moves 100 / 2 - 10 = 40 points to the right of the centre,
  // which leaves room for the mark.
  engine::Entity& e = Node(rt, name, &parent);
  Plate(e, at.centre, at.size, anchors::kCenter, kToggleColor, kSetupOrder).cornerPoints = 26.0f;
  // The mark takes the left end, a square of the plate's height.
  Label(Node(rt, "Text", &e), at.centre + Vec2{at.size.y / 2.0f - 10.0f, 0.0f}, anchors::kCenter, kBodyPoints, text, kSetupOrder + 2);
  // The toggle sits on the plate's own entity, so callers reach that entity through it to add the
  // component that handles the switch. No handler is attached yet, and the caller can set the
  // first state before subscribing.
  return e.AddComponent<engine::Toggle>();
}

// A slider that stops at whole numbers from lo to hi, both included; lo must not be above hi. It
// is returned with no subscriber, so setting its range here calls no menu code.
engine::Slider& WholeSlider(engine::Runtime& rt, const char* name, engine::Entity& parent, const layout::Place& at, int lo, int hi) {
  engine::Entity& e = Node(rt, name, &parent);
  // Half the height as corner radius makes the ends round: a bar 40 points high gets corners of
  // 20.
  Plate(e, at.centre, at.size, anchors::kCenter, kSliderColor, kSetupOrder).cornerPoints = at.size.y / 2.0f;
  auto& slider = e.AddComponent<engine::Slider>();
  slider.wholeNumbers = true;
  // The maximum goes in first, so that when the minimum is set its upper bound already stands and
  // the minimum cannot exceed it.
  slider.SetMaxValue(static_cast<float>(hi));
  slider.SetMinValue(static_cast<float>(lo));
  return slider;
}

void BuildCamera(engine::Runtime& rt) {
  auto& camera = rt.CreateEntity("MenuCamera").AddComponent<engine::Camera>();
  // These bounds must agree with layout::ToWorld, which maps point (960, 540) to the origin and
  // (1920, 1080) to (16, 9). Changing one without the other moves the figures away from their
  // labels.
  camera.boundsMin = {-16.0f, -9.0f};
  camera.boundsMax = {16.0f, 9.0f};
  camera.backgroundColor = kBackgroundColor;
}

// The ten figures in a row with each seat's name and key under it.
std::vector<engine::Ref<engine::Entity>> BuildLineUp(engine::Runtime& rt) {
  // The position in this list is the seat number; PlayerSelection receives the list in that order
  // as its menuPlayers.
  std::vector<engine::Ref<engine::Entity>> figures;
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    // Seat 0 stands at 960 - 4.5 * 180 = 150 points and seat 9 at 1770, which ToWorld turns into
    // -13.5 and 13.5 units. The labels use the same point directly, so figure and text share one
    // source.
    const Vec2 at = layout::FigurePoint(seat);
    engine::Entity& figure = BuildMenuFigure(rt, seat, layout::ToWorld(at), layout::kFigureScale);
    // The right half faces the middle too.
    if (seat >= kMaxSeats / 2) figure.transform().localScale.x = -1.0f;
    figures.emplace_back(&figure);

    // Made without a parent, so the seat labels are not children of the setup and do not fall
    // under its ControlGroup.
    engine::Entity& place = Node(rt, "SeatLabel");
    auto& check = place.AddComponent<MenuSeatCheck>();
    check.seat = seat;
    check.figure = figure;
    // Taken from the same timing that builds the entrance animation, so the two cannot drift
    // apart: seat 0 lands at 0.5 + 0.3 = 0.8 seconds, seat 9 at 0.5 + 9 * 0.45 + 0.3 = 4.85
    // seconds.
    check.entranceLandsSeconds = MenuFigureLandsSeconds(seat);
    check.nameLabel = Label(place, at + Vec2{0.0f, -layout::kSeatNameBelowPoints}, anchors::kCenter, 40.0f, "", kSetupOrder + 1);
    engine::TextLabel& key = Label(Node(rt, "SeatKey", &place), at + Vec2{0.0f, -layout::kSeatKeyBelowPoints}, anchors::kCenter,
                                   kSmallPoints, "", kSetupOrder + 1);
    key.color = kHeaderColor;
    check.keyLabel = key;
  }
  return figures;
}

void BuildPlayers(engine::Runtime& rt, engine::Entity& setup, const std::vector<engine::Ref<engine::Entity>>& figures) {
  engine::Entity& e = Node(rt, "PlayerSelection", &setup);
  auto& selection = e.AddComponent<PlayerSelection>();
  selection.menuPlayers = figures;
  selection.playerTextLabel = Label(Node(rt, "PlayerCountText", &e), layout::kPlayersText, anchors::kCenter, kBodyPoints, "", kSetupOrder + 1);
  // The buttons keep a Ref that is tested on each press, so a press that comes after the component
  // has gone does nothing. The handlers further down that call a menu component do the same.
  engine::Ref<PlayerSelection> handle = selection;
  const ButtonLook arrow = Look(layout::kArrowSize, kButtonColor, kSetupOrder);
  TextButton(rt, "DecreasePlayers", &e, layout::kFewerPlayers, anchors::kCenter, "-", arrow, [handle] {
    if (handle) handle->DecreasePlayers();
  });
  TextButton(rt, "IncreasePlayers", &e, layout::kMorePlayers, anchors::kCenter, "+", arrow, [handle] {
    if (handle) handle->IncreasePlayers();
  });
}

void BuildBots(engine::Runtime& rt, engine::Entity& setup) {
  engine::Toggle& toggle = Switch(rt, "BotsToggle", setup, layout::kBotsToggle, "Bots");
  // Built on, as bots are by default; the saved choice comes a second in.
  toggle.SetIsOnWithoutNotify(true);
  // The component shares the toggle's entity and is given the slider explicitly, because the
  // slider lives on an entity of its own.
  auto& bots = toggle.entity().AddComponent<BotSelection>();
  engine::Slider& slider = WholeSlider(rt, "BotCountSlider", setup, layout::kBotCountSlider, kFewestSeatsWithBots, kMaxSeats);
  bots.mySlider = slider;
  bots.infoTextLabel = Label(Node(rt, "BotCountText", &slider.entity()), layout::kBotCountText, anchors::kCenter, 36.0f, "", kSetupOrder + 1);
  // The longest line of the setup keeps its own size: raised to the floor of
  // text read during play, it would run into the Lives switch on a 4:3 window.
  bots.infoTextLabel->minHeightFraction = 0.0f;
  Label(Node(rt, "SeatCheckHint", &setup), layout::kSeatCheckHint, anchors::kCenter, kSmallPoints, "Press your button to check it",
        kSetupOrder + 1)
      .color = kHeaderColor;
  engine::Ref<BotSelection> handle = bots;
  // Both handlers are attached last, after the toggle was set and the slider got its range, so
  // building this row calls neither. The value passed along is dropped, as the methods of
  // BotSelection take none.
  toggle.onValueChanged.Subscribe([handle](bool) {
    if (handle) handle->HandleToggleSwitch();
  });
  slider.onValueChanged.Subscribe([handle](float) {
    if (handle) handle->HandleSliderValueChanged();
  });
}

void BuildModeAndTime(engine::Runtime& rt, engine::Entity& setup) {
  // The match time first: the mode toggles refresh it when they start.
  engine::Entity& times = Node(rt, "GameTimeSelection", &setup);
  auto& selection = times.AddComponent<GameTimeSelection>();
  // The lengths and their texts are parallel lists: slider position p picks entry p of both, so
  // MatchLengthTexts needs an entry for every length.
  for (size_t p = 0; p < MatchLengthsSeconds().size(); ++p) {
    selection.availableGameTimes.push_back(MatchLengthsSeconds()[p]);
    selection.textToDisplay.push_back(MatchLengthTexts()[p]);
  }
  // Position 0 stands for kFewestLives, so position p means kFewestLives + p lives. The text is
  // pushed in the same pass to keep both lists in step.
  for (int lives = kFewestLives; lives <= kMostLives; ++lives) {
    selection.availableLives.push_back(lives);
    selection.textToDisplayLives.push_back(std::to_string(lives) + " lives each");
  }
  engine::Ref<GameTimeSelection> handle = selection;
  // One handler serves both sliders; UpdateGameTimeValues is not told which of them moved.
  auto update = [handle](float) {
    if (handle) handle->UpdateGameTimeValues();
  };
  // The slider's value is a position in the list, not a number of seconds: five lengths would give
  // positions 0 to 4. The lists must therefore be filled before the sliders are made.
  const int timePositions = static_cast<int>(selection.availableGameTimes.size());
  engine::Slider& time = WholeSlider(rt, "TimeSlider", times, layout::kTimeSlider, 0, timePositions - 1);
  selection.timeSlider = time;
  selection.myTextLabelTime = Label(Node(rt, "TimeText", &time.entity()), layout::kTimeText, anchors::kCenter, kBodyPoints, "", kSetupOrder + 1);
  time.onValueChanged.Subscribe(update);
  const int livesPositions = static_cast<int>(selection.availableLives.size());
  // The lives slider takes the very place of the time slider, and its text that of the time text,
  // so a change to kTimeSlider or kTimeText in the layout moves both pairs.
  engine::Slider& lives = WholeSlider(rt, "LivesSlider", times, layout::kTimeSlider, 0, livesPositions - 1);
  selection.livesSlider = lives;
  selection.myTextLabelLives = Label(Node(rt, "LivesText", &lives.entity()), layout::kTimeText, anchors::kCenter, kBodyPoints, "", kSetupOrder + 1);
  lives.onValueChanged.Subscribe(update);

  engine::Entity& group = Node(rt, "PlayModeGroup", &setup);
  // Made before the toggles because each of them is handed its address. The group's entity is also
  // their parent, so group and toggles belong to one branch of the setup.
  auto& toggleGroup = group.AddComponent<engine::ToggleGroup>();
  struct ModeToggle {
    const char* name;
    PlayModeSelection mode;
    const char* text;
    layout::Place place;
  };
  // Each row yields a switch, its component and its handler, so a further mode needs a row here
  // and a place in the layout.
  for (const ModeToggle& m : {ModeToggle{"CountdownToggle", PlayModeSelection::Countdown, "Clock", layout::kCountdownToggle},
                              ModeToggle{"LivesToggle", PlayModeSelection::Lives, "Lives", layout::kLivesToggle}}) {
    engine::Toggle& toggle = Switch(rt, m.name, group, m.place, m.text);
    toggle.SetGroup(&toggleGroup);
    auto& mode = toggle.entity().AddComponent<CountdownOrLivesToggle>();
    // Set before the handler is attached, so no change is handled while the component still has
    // its default mode.
    mode.myPlayMode = m.mode;
    engine::Ref<CountdownOrLivesToggle> modeHandle = mode;
    toggle.onValueChanged.Subscribe([modeHandle](bool) {
      if (modeHandle) modeHandle->OnToggleChanged();
    });
  }
}

void BuildSwitches(engine::Runtime& rt, engine::Entity& setup) {
  // Unlike the two switches below, this one is not switched on here and starts in the Toggle's
  // default state.
  engine::Toggle& teams = Switch(rt, "TeamToggle", setup, layout::kTeamToggle, "Teams");
  auto& team = teams.entity().AddComponent<TeamGameToggle>();
  engine::Ref<TeamGameToggle> teamHandle = team;
  teams.onValueChanged.Subscribe([teamHandle](bool) {
    if (teamHandle) teamHandle->HandleToggleClick();
  });

  // Built on, as the registry's defaults are.
  engine::Toggle& shields = Switch(rt, "ShieldToggle", setup, layout::kShieldToggle, "Shields");
  shields.SetIsOnWithoutNotify(true);
  auto& shield = shields.entity().AddComponent<AllowShieldToggle>();
  // The component is handed its toggle, as its handler receives no value: the lambda below drops
  // the bool it is given.
  shield.myToggle = shields;
  engine::Ref<AllowShieldToggle> shieldHandle = shield;
  shields.onValueChanged.Subscribe([shieldHandle](bool) {
    if (shieldHandle) shieldHandle->HandleToggleSwitch();
  });

  engine::Toggle& crystals = Switch(rt, "CrystalsToggle", setup, layout::kCrystalsToggle, "Crystals");
  // Set without notifying, so the default is not reported as a choice the player made.
  crystals.SetIsOnWithoutNotify(true);
  auto& crystal = crystals.entity().AddComponent<AllowAllCrystalsToggle>();
  crystal.myToggle = crystals;
  engine::Ref<AllowAllCrystalsToggle> crystalHandle = crystal;
  crystals.onValueChanged.Subscribe([crystalHandle](bool) {
    if (crystalHandle) crystalHandle->HandleToggleSwitch();
  });
}

// The sound switch and the effects volume, top right.
void BuildSound(engine::Runtime& rt, engine::Entity& setup) {
  // Built by hand and not through Switch, which anchors to the screen's centre and adds a Toggle;
  // this one is a Button anchored to the top right corner.
  const layout::Place& at = layout::kSoundSwitch;
  engine::Entity& e = Node(rt, "SoundSwitch", &setup);
  Plate(e, at.centre, at.size, anchors::kTopRight, kToggleColor, kSetupOrder).cornerPoints = 26.0f;
  Label(Node(rt, "Text", &e), at.centre + Vec2{30.0f, 0.0f}, anchors::kTopRight, kBodyPoints, "Sound", kSetupOrder + 2);
  engine::Entity& mark = Node(rt, "SoundMark", &e);
  auto& sound = e.AddComponent<SoundOnOff>();
  // The mark is placed from the plate's left edge: 1560 - 240 / 2 + 42 = 1482 points. Its image is
  // handed to SoundOnOff together with the two shapes below, a filled disc for sound on and a ring
  // for sound off.
  sound.targetRenderer = Plate(mark, at.centre + Vec2{-at.size.x / 2.0f + 42.0f, 0.0f}, {34.0f, 34.0f}, anchors::kTopRight,
                               engine::Color::White(), kSetupOrder + 2);
  sound.soundOnSprite = engine::ShapeAtlas::kDisc;
  sound.soundOffSprite = engine::ShapeAtlas::kRing;
  engine::Ref<SoundOnOff> handle = sound;
  auto& button = e.AddComponent<engine::Button>();
  // The buttons this menu adds straight to an entity, here, on the swatches and on the arena
  // cards, are each given their press sound by this call.
  AddPressSound(button);
  button.onClick.Add([handle] {
    if (handle) handle->SwitchSound();
  });

  engine::Entity& volumeEntity = Node(rt, "VolumeSlider", &setup);
  Plate(volumeEntity, layout::kVolumeSlider.centre, layout::kVolumeSlider.size, anchors::kTopRight, kSliderColor, kSetupOrder).cornerPoints =
      layout::kVolumeSlider.size.y / 2.0f;
  // No range or whole-number stepping is set, so this slider keeps the engine's defaults, unlike
  // those from WholeSlider.
  auto& slider = volumeEntity.AddComponent<engine::Slider>();
  Label(Node(rt, "VolumeText", &volumeEntity), layout::kVolumeText, anchors::kTopRight, kSmallPoints, "Volume", kSetupOrder + 1).color =
      kHeaderColor;
  // The component is not handed the slider; the two share an entity.
  auto& volume = volumeEntity.AddComponent<SoundOnOffMixerSlider>();
  engine::Ref<SoundOnOffMixerSlider> volumeHandle = volume;
  slider.onValueChanged.Subscribe([volumeHandle](float) {
    if (volumeHandle) volumeHandle->ChangeSoundVolumeWithSlider();
  });
}

// The way on from the setup: colours, arenas, play, online and quit. Returns the
// quit button, the setup's way back.
engine::Button& BuildMainButtons(engine::Runtime& rt, engine::Entity& setup, engine::Ref<MenuScreens> screens) {
  ButtonLook play = Look(layout::kPlayButton.size, kPlayColor, kSetupOrder);
  play.textPoints = 76.0f;
  // The button is made without an action because the component that starts the match sits on the
  // button's own entity, which exists only once TextButton returns. The action is added just
  // below.
  engine::Entity& playEntity = TextButton(rt, "PlayButton", &setup, layout::kPlayButton.centre, anchors::kBottom, "Play", play, nullptr);
  auto& start = playEntity.AddComponent<StartRandomGameButton>();
  engine::Ref<StartRandomGameButton> startHandle = start;
  // Dereferenced without a test: this relies on TextButton returning an entity that carries a
  // Button, as does the end of this function.
  auto& playButton = *playEntity.GetComponent<engine::Button>();
  playButton.onClick.Add([startHandle] {
    if (startHandle) startHandle->StartRandomNow();
  });
  // Enter or a pad's A on a fresh menu starts the match.
  playButton.focusPriority = 10;

  const ButtonLook plain = Look(layout::kWideButtonSize, kButtonColor, kSetupOrder);
  // The screens are looked up when the button is pressed, not captured now. BuildMenu fills in the
  // colours, arenas and question of MenuScreens only after these buttons are built, so reading
  // them here would find nothing.
  TextButton(rt, "ColoursButton", &setup, layout::kColoursButton, anchors::kBottom, "Colours", plain, [screens] {
    if (!screens) return;
    screens->Show(screens->colours.get());
    // The screen shows the working colours as they are now: a cancel
    // before left its picture as it was.
    if (auto* script = screens->colours->GetComponentInChildren<PlayerCustomizationScript>()) script->VisualizeCurrentPlayer();
  });
  TextButton(rt, "ArenasButton", &setup, layout::kArenasButton, anchors::kBottom, "Arenas", plain, [screens] {
    if (screens) screens->Show(screens->arenas.get());
  });
  // The online entry, at the right of the play button, opens the online
  // arena on the room service the command line or the setting names, or on
  // one of the local network.
  TextButton(rt, "OnlineButton", &setup, layout::kOnlineButton, anchors::kBottom, "Online", plain, [&rt] {
    StartOnlinePlay(rt);
  });
  // A press only opens the question; the request to quit comes from the question's own button.
  engine::Entity& quit = TextButton(rt, "QuitButton", &setup, layout::kQuitButton, anchors::kBottom, "Quit", plain, [screens] {
    if (screens) screens->Show(screens->question.get());
  });
  // BuildMenu keeps this button until the screens have added theirs and puts it at the end of the
  // back key's list.
  return *quit.GetComponent<engine::Button>();
}

engine::Entity& Screen(engine::Runtime& rt, const char* name, const std::string& title) {
  // A root node and not a child of the setup, so a screen can be active whatever is done to the
  // setup under it.
  engine::Entity& screen = Node(rt, name);
  // Far larger than the 1920 by 1080 reference, so the plate also covers the window's edges when
  // its shape differs from the reference.
  Plate(screen, {960.0f, 540.0f}, {8000.0f, 8000.0f}, anchors::kCenter, kScreenColor, kScreenOrder).cornerPoints = 0.0f;
  Label(Node(rt, "Title", &screen), layout::kScreenTitle, anchors::kTop, kTitlePoints, title, kScreenOrder + 2);
  // Still active when returned; each builder fills the screen and switches it off as its last
  // step.
  return screen;
}

// Each screen builder returns the screen; its way back joins the back key.
engine::Entity& BuildColourScreen(engine::Runtime& rt, engine::Ref<MenuScreens> screens, engine::Ref<PlayerSelection> lineUp,
                                  BackKeyQuit& back) {
  engine::Entity& screen = Screen(rt, "ColourScreen", "Colours");

  engine::Entity& scriptEntity = Node(rt, "PlayerCustomization", &screen);
  auto& script = scriptEntity.AddComponent<PlayerCustomizationScript>();
  // The character: its body takes the colour, its eyes and bat keep theirs.
  const Vec2 c = layout::kPicture;
  constexpr float kBody = 300.0f;
  // The body is white here, and its place in myBodyImages is what lets the script colour it. The
  // eyes made below are not added to that list and so stay white.
  engine::Image& body = Plate(Node(rt, "Body", &scriptEntity), c, {kBody, kBody}, anchors::kCenter, engine::Color::White(), kScreenOrder + 3);
  body.image = engine::ShapeAtlas::kDisc;
  // The outline scales with the picture: 0.075 * 300 = 22.5 points.
  body.outlinePoints = 0.075f * kBody;
  script.myBodyImages.emplace_back(&body);
  // Offsets and sizes are in units in which the body is 0.9 across, so one unit is 300 / 0.9,
  // about 333 points. EyeFront thus lands about 77 points right of the body's centre and 43 above
  // it, and is about 103 points wide.
  for (const auto& [name, x, y, size] : {std::tuple{"EyeFront", 0.23f, 0.13f, 0.31f}, std::tuple{"EyeBack", 0.0f, 0.16f, 0.27f}}) {
    engine::Image& eye = Plate(Node(rt, name, &scriptEntity), c + Vec2{x, y} * (kBody / 0.9f), Vec2{size, size} * (kBody / 0.9f),
                               anchors::kCenter, engine::Color::White(), kScreenOrder + 4);
    eye.image = engine::ShapeAtlas::kEyeOpen;
    eye.outlinePoints = 0.0f;
  }
  // Drawn at the highest step of the picture, over the eyes and the body. It is handed to the
  // script apart from the body images.
  engine::Image& weapon = Plate(Node(rt, "Weapon", &scriptEntity), c + Vec2{190.0f, 40.0f}, {230.0f, 230.0f}, anchors::kCenter,
                                engine::Color::White(), kScreenOrder + 5);
  weapon.outlinePoints = 0.0f;
  script.myWeaponImage = weapon;

  // The picker: saturation and value in the square, the hue in the bar
  // below, the presets beside.
  engine::Entity& pickerEntity = Node(rt, "ColorPicker", &scriptEntity);
  auto& picker = pickerEntity.AddComponent<engine::ColorPicker>();
  const std::vector<engine::Color> seatColours = SeatColors();
  // The seat colours come first and the locked ones after them, and this order counts: a swatch's
  // index is what PickSwatch receives, and the loop below tells locked from open by comparing the
  // index with the number of seat colours.
  picker.swatches = seatColours;
  for (const LockedColour& preset : kLockedColours) picker.swatches.push_back(*ParseHexColor(preset.hex));
  engine::Entity& square = Node(rt, "SaturationValue", &pickerEntity);
  Plate(square, layout::kSquare.centre, layout::kSquare.size, anchors::kCenter, engine::Color::White(), kScreenOrder + 2).cornerPoints = 0.0f;
  // The square sets no kind and relies on the default one; only the bar below names its kind.
  auto& squareArea = square.AddComponent<engine::ColorPickerArea>();
  squareArea.picker = picker;
  squareArea.focusPriority = 5;
  engine::Entity& hue = Node(rt, "Hue", &pickerEntity);
  Plate(hue, layout::kHueBar.centre, layout::kHueBar.size, anchors::kCenter, engine::Color::White(), kScreenOrder + 2).cornerPoints = 0.0f;
  auto& hueArea = hue.AddComponent<engine::ColorPickerArea>();
  hueArea.kind = engine::ColorPickerArea::Kind::Hue;
  hueArea.picker = picker;
  engine::Ref<engine::ColorPicker> pickerHandle = picker;
  std::vector<UnlockableButton*> lockedPresets;
  for (size_t i = 0; i < picker.swatches.size(); ++i) {
    const int index = static_cast<int>(i);
    const bool locked = i >= seatColours.size();
    // Open swatches fill two columns from the top: index 3 falls in column 1 of row 1, at (1592,
    // 678). Locked ones count again from 0 in their own column, so the second of them stands at
    // (1704, 678).
    const Vec2 at = locked ? layout::LockedSwatchPoint(index - static_cast<int>(seatColours.size())) : layout::SwatchPoint(index);
    engine::Entity& swatch = Node(rt, "Swatch", &pickerEntity);
    Plate(swatch, at, {layout::kSwatchPoints, layout::kSwatchPoints}, anchors::kCenter, picker.swatches[i], kScreenOrder + 2)
        .cornerPoints = 20.0f;
    auto& pick = swatch.AddComponent<engine::Button>();
    AddPressSound(pick);
    // The index is captured by value, since each swatch must keep its own number after the loop
    // has moved on.
    pick.onClick.Add([pickerHandle, index] {
      if (pickerHandle) pickerHandle->PickSwatch(index);
    });
    // The lock goes on the swatch's own entity, after its button has been added, and is drawn one
    // step above the swatch. The list collects the locks for the shared video button, which is
    // therefore built after the loop.
    if (locked) {
      const LockedColour& preset = kLockedColours[i - seatColours.size()];
      lockedPresets.push_back(&LockItem(rt, swatch, preset.unlockKey, at, kScreenOrder + 3));
    }
  }
  BuildUnlockGroupButton(rt, &screen, lockedPresets, layout::kUnlockColours.centre, layout::kUnlockColours.size,
                         "Video: unlock a colour", "Every colour is unlocked", kScreenOrder + 1);
  script.colorPicker = picker;
  engine::Ref<PlayerCustomizationScript> scriptHandle = script;
  // Subscribed after the swatches were filled in and the script was given its picker, so the
  // script has its picker whenever a change reaches it. The colour passed along is dropped.
  picker.onColorChanged.Subscribe([scriptHandle](engine::Color) {
    if (scriptHandle) scriptHandle->ChangePlayerColor();
  });

  // The seat stepper.
  engine::Entity& stepperEntity = Node(rt, "PlayerCustomizationSelection", &screen);
  auto& stepper = stepperEntity.AddComponent<PlayerCustomizationSelection>();
  stepper.customizationScript = script;
  stepper.displayText = Label(Node(rt, "SeatText", &stepperEntity), layout::kSeatStepper, anchors::kCenter, 56.0f, "", kScreenOrder + 2);
  engine::Ref<PlayerCustomizationSelection> stepperHandle = stepper;
  const ButtonLook arrow = Look(layout::kArrowSize, kButtonColor, kScreenOrder + 1);
  // The arrows stand 250 points to either side of the seat's text, at 230 and 730. The stepper
  // also keeps both buttons, besides being called by them.
  stepper.previousButton = TextButton(rt, "PreviousPlayer", &stepperEntity, layout::kSeatStepper - Vec2{layout::kStepperArrowPoints, 0.0f},
                                      anchors::kCenter, "<", arrow, [stepperHandle] {
                                        if (stepperHandle) stepperHandle->PreviousPlayer();
                                      })
                               .GetComponent<engine::Button>();
  stepper.nextButton = TextButton(rt, "NextPlayer", &stepperEntity, layout::kSeatStepper + Vec2{layout::kStepperArrowPoints, 0.0f},
                                  anchors::kCenter, ">", arrow, [stepperHandle] {
                                    if (stepperHandle) stepperHandle->NextPlayer();
                                  })
                           .GetComponent<engine::Button>();

  const ButtonLook plain = Look(layout::kWideButtonSize, kButtonColor, kScreenOrder + 1);
  // Only the factory button is widened, for its longer text: centred at 430 it reaches from 190 to
  // 670, clear of Cancel, which begins at 900.
  ButtonLook wide = plain;
  wide.size.x = 480.0f;
  // Leaves the screen open, unlike Cancel and Apply, so the player sees the result and can still
  // choose either of them.
  TextButton(rt, "ResetColorsButton", &screen, layout::kResetColours, anchors::kBottom, "Factory colours", wide, [scriptHandle] {
    if (scriptHandle) scriptHandle->ResetChanges();
  });
  engine::Entity& cancel = TextButton(rt, "CancelColorsButton", &screen, layout::kCancelColours, anchors::kBottom, "Cancel", plain,
                                      [scriptHandle, screens] {
                                        // The changes are dropped before the screen closes.
                                        // Show(nullptr) names no screen, which is how the ways
                                        // back return to the setup.
                                        if (scriptHandle) scriptHandle->DiscardAllChanges();
                                        if (screens) screens->Show(nullptr);
                                      });
  // The back key is tied to Cancel and not to Apply, so leaving the screen with it discards the
  // changes.
  back.backButtons.emplace_back(cancel.GetComponent<engine::Button>());
  TextButton(rt, "ApplyColorsButton", &screen, layout::kApplyColours, anchors::kBottom, "Apply", Look(layout::kWideButtonSize, kPlayColor, kScreenOrder + 1),
             [scriptHandle, screens, lineUp] {
               // The order matters: the colours are applied first, so that the line-up redrawn
               // next shows the new ones, and the screen closes last.
               if (scriptHandle) scriptHandle->ApplyChanges();
               if (lineUp) lineUp->VisualizeSelectedPlayers();
               if (screens) screens->Show(nullptr);
             });
  // Switched off once everything in it is built; the Colours button brings it up.
  screen.SetActive(false);
  return screen;
}

engine::Entity& BuildArenaScreen(engine::Runtime& rt, const std::vector<MenuArena>& arenas, engine::Ref<MenuScreens> screens,
                                 BackKeyQuit& back) {
  engine::Entity& screen = Screen(rt, "ArenaScreen", "Arenas");
  Label(Node(rt, "Subtitle", &screen), layout::kScreenSubtitle, anchors::kTop, kSmallPoints, "Play picks one of the ticked arenas",
        kScreenOrder + 2)
      .color = kHeaderColor;

  // One hint serves all the cards: each MapSelectionButton below is given this same entity, which
  // starts hidden.
  engine::Entity& hint = Node(rt, "LastArenaHint", &screen);
  Label(hint, layout::kArenaHint, anchors::kCenter, kBodyPoints, "One arena at least stays ticked", kScreenOrder + 2).color = kHintColor;
  hint.SetActive(false);

  std::vector<UnlockableButton*> lockedArenas;
  for (size_t i = 0; i < arenas.size(); ++i) {
    // Cards run left to right, then down: index 4 falls in column 1 of row 1, at (430 + 530, 740 -
    // 200) = (960, 540).
    const layout::Place card = layout::ArenaCard(static_cast<int>(i), static_cast<int>(arenas.size()));
    engine::Entity& e = Node(rt, "MapSelectionButton", &screen);
    Plate(e, card.centre, card.size, anchors::kCenter, kToggleColor, kScreenOrder + 1).cornerPoints = 26.0f;
    Label(Node(rt, "Name", &e), card.centre + Vec2{-40.0f, 0.0f}, anchors::kCenter, 50.0f, arenas[i].displayName, kScreenOrder + 2);
    auto& button = e.AddComponent<MapSelectionButton>();
    // This is the arena's position in the list, not its own mapId. It has to match the order in
    // which BuildMenu fills the lists of MapSelectionManager; both walk the same vector, so
    // sorting or filtering only one of them would make cards switch the wrong arenas.
    button.mapManagerMapID = static_cast<int>(i);
    // On a card 480 points wide the mark stands 240 - 70 = 170 points right of the centre. Tick
    // and cross share this place, and the button is given both entities.
    const Vec2 markAt = card.centre + Vec2{card.size.x / 2.0f - 70.0f, 0.0f};
    engine::Entity& check = Node(rt, "CheckMark", &e);
    Label(check, markAt, anchors::kCenter, 64.0f, "\xE2\x9C\x94", kScreenOrder + 2).color = kTickColor;  // a tick
    // The dimming plate is a child of the cross, so it comes and goes with it. Its step of 3 lies
    // over the name and the tick at 2 but under the cross at 4, which therefore keeps its full
    // colour.
    engine::Entity& cross = Node(rt, "Cross", &e);
    Label(cross, markAt, anchors::kCenter, 64.0f, "\xE2\x9C\x98", kScreenOrder + 4).color = kCrossColor;  // a cross
    // A forbidden arena's card is dimmed.
    Plate(Node(rt, "Dim", &cross), card.centre, card.size, anchors::kCenter, kScreenColor.WithAlpha(0.55f), kScreenOrder + 3).cornerPoints =
        26.0f;
    button.checkMarkImage = check;
    button.crossImage = cross;
    button.refusalHint = hint;
    engine::Ref<MapSelectionButton> handle = button;
    auto& press = e.AddComponent<engine::Button>();
    AddPressSound(press);
    press.onClick.Add([handle] {
      if (handle) handle->SwitchMapSelection();
    });
    // Open arenas yield nullptr and skip this block, so they get no lock and are not counted by
    // the video button below.
    if (const char* key = ArenaUnlockKey(arenas[i])) {
      // One step above the cross, so the lock stays clear on a dimmed card.
      UnlockableButton& lock = LockItem(rt, e, key, layout::ArenaLockPoint(card), kScreenOrder + 5);
      // The gate sits outside the arena screen, which stays hidden (and so
      // asleep) until the player opens it, while the lock must hold for
      // every Play pressed before that.
      auto& gate = Node(rt, "LockedArenaGate").AddComponent<LockedArenaGate>();
      // The gate links the lock to the card it governs, and it needs both, as it is not part of
      // the card's own branch.
      gate.lock = lock;
      gate.mapButton = button;
      lockedArenas.push_back(&lock);
    }
  }
  // Built after the loop because it takes the complete list of locks.
  BuildUnlockGroupButton(rt, &screen, lockedArenas, layout::kUnlockArenas.centre, layout::kUnlockArenas.size,
                         "Watch a video: unlock an arena", "Every arena is unlocked", kScreenOrder + 1);
  engine::Entity& done = TextButton(rt, "ArenasBackButton", &screen, layout::kScreenBack, anchors::kBottom, "Back",
                                    Look(layout::kWideButtonSize, kButtonColor, kScreenOrder + 1), [screens] {
                                      if (screens) screens->Show(nullptr);
                                    });
  // The back key uses the same button as the player, so both leave the screen by one path.
  back.backButtons.emplace_back(done.GetComponent<engine::Button>());
  screen.SetActive(false);
  return screen;
}

engine::Entity& BuildQuestion(engine::Runtime& rt, engine::Ref<MenuScreens> screens, BackKeyQuit& back) {
  engine::Entity& question = Node(rt, "QuitQuestion");
  Plate(question, {960.0f, 540.0f}, {8000.0f, 8000.0f}, anchors::kCenter, kShadeColor, kQuestionOrder).cornerPoints = 0.0f;
  Plate(Node(rt, "Card", &question), {960.0f, 560.0f}, {980.0f, 480.0f}, anchors::kCenter, kToggleColor, kQuestionOrder).cornerPoints = 40.0f;
  Label(Node(rt, "Title", &question), layout::kQuestionTitle, anchors::kCenter, kTitlePoints, "Quit Gravitag?", kQuestionOrder + 2);
  // The quit action captures this pointer by value; it needs the runtime itself and none of the
  // menu's components.
  engine::Runtime* runtime = &rt;
  TextButton(rt, "ConfirmQuitButton", &question, layout::kConfirmQuit, anchors::kCenter, "Quit",
             Look(layout::kWideButtonSize, kButtonColor, kQuestionOrder + 1), [runtime] { runtime->RequestQuit(); });
  engine::Entity& stay = TextButton(rt, "StayButton", &question, layout::kStay, anchors::kCenter, "Stay",
                                    Look(layout::kWideButtonSize, kPlayColor, kQuestionOrder + 1), [screens] {
                                      if (screens) screens->Show(nullptr);
                                    });
  // The highest focus priority set in this menu, above Play's 10 and the colour square's 5, so a
  // hasty Enter on the question falls on Stay and not on Quit.
  stay.GetComponent<engine::Button>()->focusPriority = 20;
  // With the question open, the back key means Stay.
  back.backButtons.emplace_back(stay.GetComponent<engine::Button>());
  question.SetActive(false);
  return question;
}

void BuildMenu(engine::Runtime& rt, const std::vector<MenuArena>& arenas) {
  SetUpLayers(rt);
  BuildRegistries(rt);
  rt.CreateEntity("TimeManager").AddComponent<TimeManager>();
  BuildMenuAudio(rt);
  BuildCamera(rt);

  engine::Entity& maps = rt.CreateEntity("MapSelectionManager");
  auto& mapManager = maps.AddComponent<MapSelectionManager>();
  // Three parallel lists: entry i of each describes the same arena, and i is the number its card
  // carries. Every arena starts out allowed.
  for (const MenuArena& arena : arenas) {
    mapManager.allAvailableGameScenes.emplace_back(arena.sceneName);
    mapManager.allowedGameScenes.push_back(true);
    mapManager.mapIds.push_back(arena.mapId);
  }

  // Built before the setup, because BuildPlayers hands these figures to PlayerSelection.
  const std::vector<engine::Ref<engine::Entity>> figures = BuildLineUp(rt);

  engine::Entity& setup = Node(rt, "Setup");
  // Made before the buttons, which capture it, while its three screens are filled in further down.
  auto& screens = rt.CreateEntity("MenuScreens").AddComponent<MenuScreens>();
  screens.setup = setup.AddComponent<engine::ControlGroup>();
  Label(Node(rt, "Title", &setup), layout::kTitle, anchors::kTopLeft, kTitlePoints, "Gravitag", kSetupOrder + 1).align =
      engine::TextAlign::Left;
  BuildModeAndTime(rt, setup);
  BuildPlayers(rt, setup, figures);
  BuildBots(rt, setup);
  BuildSwitches(rt, setup);
  BuildSound(rt, setup);
  // The card is not given the setup as its parent, unlike the rows built above.
  BuildWidePhoneJoinCard(rt, layout::kPhoneJoinCard, anchors::kTop);
  engine::Button& quit = BuildMainButtons(rt, setup, screens);
  // BuildPlayers returns nothing, so its component is looked up under the setup; this must come
  // after that call. The colour screen needs it to redraw the line-up on Apply.
  engine::Ref<PlayerSelection> lineUp = setup.GetComponentInChildren<PlayerSelection>();

  // The back key leaves the screen on top, and from the setup asks to quit.
  auto& back = rt.CreateEntity("BackKey").AddComponent<BackKeyQuit>();
  // Each builder adds its way back to the same list, which ends up as Stay, Cancel, Back and then
  // Quit. The setup's own button goes in last, behind those of the screens that can lie over it.
  screens.question = BuildQuestion(rt, screens, back);
  screens.colours = BuildColourScreen(rt, screens, lineUp, back);
  screens.arenas = BuildArenaScreen(rt, arenas, screens, back);
  back.backButtons.emplace_back(&quit);

  // The services: ads behind the unlock buttons, the rating prompt, the
  // feedback panel and its button with the store and reset beside it, and
  // the news of what a video unlocks.
  BuildAdFronts(rt);
  engine::Entity& feedback = BuildFeedbackPanel(rt, kServicePanelOrder);
  // Under the feedback panel, which opens over it.
  engine::Entity& services = BuildServicesPanel(rt, feedback, kServicePanelOrder - 50);
  ButtonLook moreLook = Look(layout::kMoreButton.size, kButtonColor, kSetupOrder);
  moreLook.textPoints = kSmallPoints;
  // This panel is switched on directly and does not go through MenuScreens.
  TextButton(rt, "MoreButton", &setup, layout::kMoreButton.centre, anchors::kTop, "More", moreLook,
             [panel = engine::Ref<engine::Entity>(&services)] {
               if (panel) panel->SetActive(true);
             });
  BuildRatingPrompt(rt, kServicePanelOrder);
  // The remote switch of online play reads the remote settings from the
  // menu's start and shows or hides the Online button by them.
  std::vector<engine::Entity*> onlineEntries;
  // Found by name, so the name must match the one given in BuildMainButtons, and that must have
  // run already. If no such button is found, the list stays empty and the switch has nothing to
  // act on.
  if (engine::Entity* online = rt.FindByName("OnlineButton")) onlineEntries.push_back(online);
  BuildOnlineSwitch(rt, onlineEntries);
  BuildInfoPanel(rt, "Update_Topic", "Watch and unlock", "Two arenas and four colours wait\nbehind a short video.",
                 kServicePanelOrder);
}

void BuildSplash(engine::Runtime& rt) {
  BuildRegistries(rt);
  BuildCamera(rt);
  Label(Node(rt, "Title"), {960.0f, 700.0f}, anchors::kCenter, 190.0f, "Gravitag", kSetupOrder + 1);
  Label(Node(rt, "Tagline"), {960.0f, 555.0f}, anchors::kCenter, kBodyPoints, "one button each, up to ten players", kSetupOrder + 1).color =
      kHeaderColor;
  auto& colours = rt.CreateEntity("SplashFigures").AddComponent<ApplyColorsToPlayerSelection>();
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    // The row stands 560 points lower than in the menu, at 845 - 560 = 285, which is -4.25 in
    // world units, below the title and the tagline.
    engine::Entity& figure = BuildMenuFigure(rt, seat, layout::ToWorld(layout::FigurePoint(seat) - Vec2{0.0f, 560.0f}), layout::kFigureScale);
    if (seat >= kMaxSeats / 2) figure.transform().localScale.x = -1.0f;
    // The splash is short: its figures stand there from the start.
    figure.GetComponent<engine::Animator>()->SetBool(PlayerSelection::kQuickAppearFlag, true);
    // Added in seat order, as in the menu's line-up, so a figure's position is its seat.
    colours.players.emplace_back(&figure);
  }
  rt.CreateEntity("WaitAndLoadLevel").AddComponent<WaitAndLoadLevel>().levelToLoad = kMenuScene;
  auto& back = rt.CreateEntity("BackKey").AddComponent<BackKeyQuit>();
  (void)back;  // no screen over the splash: the back key quits at once
}

}  // namespace

std::vector<std::string> MenuUnlockKeys() {
  std::vector<std::string> keys;
  // Read from the same tables that build the locks, so an arena or colour added there is included
  // here without further change. The arenas' keys come before the colours'.
  for (const LockedArena& arena : kLockedArenas) keys.emplace_back(arena.unlockKey);
  for (const LockedColour& colour : kLockedColours) keys.emplace_back(colour.unlockKey);
  return keys;
}

std::vector<MenuArena> MenuArenas(const ArenaCatalog& arenas) {
  std::vector<MenuArena> out;
  for (const std::string& name : arenas.Names()) {
    const ArenaData* arena = arenas.Find(name);
    // A name the catalogue cannot resolve is left out, so the result may be shorter than the list
    // of names.
    if (!arena) continue;
    // An arena without a display name shows its catalogue name instead. The order of this list
    // becomes the order of the cards and of the manager's lists.
    out.push_back({LevelSceneName(name), arena->mapId, arena->displayName.empty() ? name : arena->displayName});
  }
  return out;
}

void RegisterMenuScenes(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas) {
  RegisterServiceTemplates(runtime);
  // The builder holds a share of the catalogue, which keeps it alive for as long as the scene is
  // registered. The list of arenas is made anew each time the scene is built.
  runtime.RegisterScene(kMenuScene, [arenas](engine::Runtime& rt) { BuildMenu(rt, MenuArenas(*arenas)); });
  runtime.RegisterScene(kSplashScene, BuildSplash);
}

void RegisterScenes(engine::Runtime& runtime) {
  std::vector<std::string> errors;
  std::shared_ptr<ArenaCatalog> arenas = LoadArenaCatalog(errors);
  // Problems in loading are logged, and the scenes are registered all the same.
  for (const std::string& line : errors) runtime.log().Error(line);
  // The menu takes its copy of the pointer first, because the next call moves it away; in the
  // other order the menu would be handed an empty pointer.
  RegisterMenuScenes(runtime, arenas);
  RegisterLevels(runtime, std::move(arenas));
}

}  // namespace game::content
