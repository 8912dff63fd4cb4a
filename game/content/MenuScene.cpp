// The menu scene: the line-up of ten figures and the match setup, the
// colour screen, the arena choice and the question before quitting; and the
// splash scene that leads to it. Laid out in points of the 1920 by 1080
// reference screen, origin bottom left.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Runtime.h"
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
#include "game/content/MenuScreens.h"
#include "game/content/Overlay.h"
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
#include "game/menu/PlayerCustomizationScript.h"
#include "game/menu/PlayerCustomizationSelection.h"
#include "game/menu/PlayerSelection.h"
#include "game/menu/StartRandomGameButton.h"
#include "game/menu/TeamGameToggle.h"
#include "game/menu/WaitAndLoadLevel.h"

namespace game::content {

namespace {

using engine::Vec2;
using namespace overlay;

// Drawing orders: the setup, a screen over it, a question over both.
constexpr int kSetupOrder = 20;
constexpr int kScreenOrder = 200;
constexpr int kQuestionOrder = 400;

// The figures' row, in world units of the menu's view (32 by 18 round the
// origin, 60 points a unit on a 16:9 window).
constexpr float kFigureRowY = 4.4f;
constexpr float kFigureSpacingUnits = 3.0f;
constexpr float kFigureScale = 1.9f;

// Match lengths and the texts beside them, by time position; lives by lives
// position (position + 2 lives).
const float kMatchSeconds[] = {30.0f, 60.0f, 90.0f, 120.0f, 180.0f};
const char* const kMatchTexts[] = {"30 seconds", "1 minute", "1.5 minutes", "2 minutes", "3 minutes"};
constexpr int kLivesPositions = 9;

const Vec2 kToggleSize{300.0f, kFingerPoints};
const Vec2 kSmallButtonSize{kFingerPoints + 10.0f, kFingerPoints + 10.0f};
const Vec2 kWideButtonSize{360.0f, 120.0f};
const engine::Color kToggleColor{0.17f, 0.19f, 0.28f, 1.0f};
const engine::Color kSliderColor{0.22f, 0.25f, 0.36f, 1.0f};
const engine::Color kHintColor{1.0f, 0.72f, 0.3f, 1.0f};

template <class T>
engine::Ref<T> RefTo(T& target) {
  return engine::Ref<T>(&target);
}

engine::TextLabel& Header(engine::Runtime& rt, engine::Entity& parent, Vec2 at, const std::string& text) {
  engine::TextLabel& label = Label(Node(rt, "Header", &parent), at, kSmallTextPoints, text, kSetupOrder + 1);
  label.color = kHeaderColor;
  return label;
}

// A switch: a plate that lights when on, its name on it.
engine::Toggle& Switch(engine::Runtime& rt, const char* name, engine::Entity& parent, Vec2 at, const std::string& text) {
  engine::Entity& e = Node(rt, name, &parent);
  Plate(e, at, kToggleSize, kToggleColor, kSetupOrder);
  Label(Node(rt, "Text", &e), at, kBodyTextPoints, text, kSetupOrder + 2);
  return e.AddComponent<engine::Toggle>();
}

engine::Slider& WholeSlider(engine::Runtime& rt, const char* name, engine::Entity& parent, Vec2 at, float width, int lo, int hi) {
  engine::Entity& e = Node(rt, name, &parent);
  Plate(e, at, {width, 44.0f}, kSliderColor, kSetupOrder);
  auto& slider = e.AddComponent<engine::Slider>();
  slider.wholeNumbers = true;
  slider.SetMaxValue(static_cast<float>(hi));
  slider.SetMinValue(static_cast<float>(lo));
  return slider;
}

std::vector<engine::Ref<engine::Entity>> BuildFigures(engine::Runtime& rt) {
  std::vector<engine::Ref<engine::Entity>> figures;
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    const float x = (static_cast<float>(seat) - (kMaxSeats - 1) / 2.0f) * kFigureSpacingUnits;
    figures.emplace_back(&BuildMenuFigure(rt, seat, {x, kFigureRowY}, kFigureScale));
  }
  return figures;
}

void BuildPlayers(engine::Runtime& rt, engine::Entity& setup, const std::vector<engine::Ref<engine::Entity>>& figures) {
  engine::Entity& e = Node(rt, "PlayerSelection", &setup);
  auto& selection = e.AddComponent<PlayerSelection>();
  selection.menuPlayers = figures;
  Header(rt, setup, {330.0f, 650.0f}, "Players");
  selection.playerTextLabel = Label(Node(rt, "PlayerCountText", &e), {330.0f, 570.0f}, kBodyTextPoints, "", kSetupOrder + 1);
  engine::Ref<PlayerSelection> handle = selection;
  TextButton(rt, "DecreasePlayers", &e, {140.0f, 570.0f}, kSmallButtonSize, "-", kButtonColor, kSetupOrder, [handle] {
    if (handle) handle->DecreasePlayers();
  });
  TextButton(rt, "IncreasePlayers", &e, {520.0f, 570.0f}, kSmallButtonSize, "+", kButtonColor, kSetupOrder, [handle] {
    if (handle) handle->IncreasePlayers();
  });
}

void BuildBots(engine::Runtime& rt, engine::Entity& setup) {
  Header(rt, setup, {960.0f, 650.0f}, "Bots");
  engine::Toggle& toggle = Switch(rt, "BotsToggle", setup, {790.0f, 570.0f}, "Bots");
  // Built on, as bots are by default; the saved choice comes a second in.
  toggle.SetIsOnWithoutNotify(true);
  auto& bots = toggle.entity().AddComponent<BotSelection>();
  engine::Slider& slider = WholeSlider(rt, "BotCountSlider", setup, {1130.0f, 550.0f}, 300.0f, 2, kMaxSeats);
  bots.mySlider = slider;
  bots.infoTextLabel = Label(Node(rt, "BotCountText", &slider.entity()), {1130.0f, 605.0f}, 30.0f, "", kSetupOrder + 1);
  engine::Ref<BotSelection> handle = bots;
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
  selection.availableGameTimes.assign(std::begin(kMatchSeconds), std::end(kMatchSeconds));
  selection.textToDisplay.assign(std::begin(kMatchTexts), std::end(kMatchTexts));
  for (int p = 0; p < kLivesPositions; ++p) {
    selection.availableLives.push_back(p + GameTimeSelection::kLivesAtPositionZero);
    selection.textToDisplayLives.push_back(std::to_string(p + GameTimeSelection::kLivesAtPositionZero) + " lives");
  }
  engine::Ref<GameTimeSelection> handle = selection;
  auto update = [handle](float) {
    if (handle) handle->UpdateGameTimeValues();
  };
  engine::Slider& time = WholeSlider(rt, "TimeSlider", times, {960.0f, 380.0f}, 520.0f, 0, std::size(kMatchSeconds) - 1);
  selection.timeSlider = time;
  selection.myTextLabelTime = Label(Node(rt, "TimeText", &time.entity()), {960.0f, 440.0f}, kBodyTextPoints, "", kSetupOrder + 1);
  time.onValueChanged.Subscribe(update);
  engine::Slider& lives = WholeSlider(rt, "LivesSlider", times, {960.0f, 380.0f}, 520.0f, 0, kLivesPositions - 1);
  selection.livesSlider = lives;
  selection.myTextLabelLives = Label(Node(rt, "LivesText", &lives.entity()), {960.0f, 440.0f}, kBodyTextPoints, "", kSetupOrder + 1);
  lives.onValueChanged.Subscribe(update);

  Header(rt, setup, {330.0f, 490.0f}, "Mode");
  engine::Entity& group = Node(rt, "PlayModeGroup", &setup);
  auto& toggleGroup = group.AddComponent<engine::ToggleGroup>();
  struct ModeToggle {
    const char* name;
    PlayModeSelection mode;
    const char* text;
    float x;
  };
  for (const ModeToggle& m : {ModeToggle{"CountdownToggle", PlayModeSelection::Countdown, "Countdown", 180.0f},
                              ModeToggle{"LivesToggle", PlayModeSelection::Lives, "Lives", 490.0f}}) {
    engine::Toggle& toggle = Switch(rt, m.name, group, {m.x, 410.0f}, m.text);
    toggle.SetGroup(&toggleGroup);
    auto& mode = toggle.entity().AddComponent<CountdownOrLivesToggle>();
    mode.myPlayMode = m.mode;
    engine::Ref<CountdownOrLivesToggle> modeHandle = mode;
    toggle.onValueChanged.Subscribe([modeHandle](bool) {
      if (modeHandle) modeHandle->OnToggleChanged();
    });
  }
}

void BuildSwitches(engine::Runtime& rt, engine::Entity& setup) {
  Header(rt, setup, {1600.0f, 650.0f}, "Teams and pickups");
  engine::Toggle& teams = Switch(rt, "TeamToggle", setup, {1600.0f, 570.0f}, "Teams");
  auto& team = teams.entity().AddComponent<TeamGameToggle>();
  engine::Ref<TeamGameToggle> teamHandle = team;
  teams.onValueChanged.Subscribe([teamHandle](bool) {
    if (teamHandle) teamHandle->HandleToggleClick();
  });

  // Built on, as the registry's defaults are.
  engine::Toggle& shields = Switch(rt, "ShieldToggle", setup, {1450.0f, 410.0f}, "Shields");
  shields.SetIsOnWithoutNotify(true);
  auto& shield = shields.entity().AddComponent<AllowShieldToggle>();
  shield.myToggle = shields;
  engine::Ref<AllowShieldToggle> shieldHandle = shield;
  shields.onValueChanged.Subscribe([shieldHandle](bool) {
    if (shieldHandle) shieldHandle->HandleToggleSwitch();
  });

  engine::Toggle& crystals = Switch(rt, "CrystalsToggle", setup, {1760.0f, 410.0f}, "Crystals");
  crystals.SetIsOnWithoutNotify(true);
  auto& crystal = crystals.entity().AddComponent<AllowAllCrystalsToggle>();
  crystal.myToggle = crystals;
  engine::Ref<AllowAllCrystalsToggle> crystalHandle = crystal;
  crystals.onValueChanged.Subscribe([crystalHandle](bool) {
    if (crystalHandle) crystalHandle->HandleToggleSwitch();
  });
}

// Each screen builder returns the screen; its way back joins the back key.
engine::Entity& BuildColourScreen(engine::Runtime& rt, engine::Ref<MenuScreens> screens, engine::Ref<PlayerSelection> lineUp,
                                  BackKeyQuit& back) {
  engine::Entity& screen = Node(rt, "ColourScreen");
  Plate(screen, {960.0f, 540.0f}, {1920.0f, 1080.0f}, kPlateColor, kScreenOrder);
  Label(Node(rt, "Title", &screen), {960.0f, 1000.0f}, kTitlePoints, "Colours", kScreenOrder + 2);

  engine::Entity& scriptEntity = Node(rt, "PlayerCustomization", &screen);
  auto& script = scriptEntity.AddComponent<PlayerCustomizationScript>();
  // The character: its body takes the colour, its eyes and bat keep theirs.
  engine::Entity& body = Node(rt, "Body", &scriptEntity);
  Plate(body, {480.0f, 560.0f}, {330.0f, 330.0f}, engine::Color::White(), kScreenOrder + 2).image = "disc";
  script.myBodyImages.emplace_back(body.GetComponent<engine::Image>());
  for (const auto& [name, x, y, size] : {std::tuple{"EyeFront", 560.0f, 610.0f, 112.0f}, std::tuple{"EyeBack", 480.0f, 620.0f, 98.0f}}) {
    Plate(Node(rt, name, &scriptEntity), {x, y}, {size, size}, engine::Color::White(), kScreenOrder + 3).image = "eye_open";
  }
  engine::Entity& weapon = Node(rt, "Weapon", &scriptEntity);
  script.myWeaponImage = Plate(weapon, {720.0f, 470.0f}, {90.0f, 230.0f}, engine::Color::White(), kScreenOrder + 4);

  // The picker: saturation and value in the square, the hue in the bar below,
  // the presets beside.
  engine::Entity& pickerEntity = Node(rt, "ColorPicker", &scriptEntity);
  auto& picker = pickerEntity.AddComponent<engine::ColorPicker>();
  picker.swatches = SeatColors();
  engine::Entity& square = Node(rt, "SaturationValue", &pickerEntity);
  Plate(square, {1160.0f, 600.0f}, {440.0f, 440.0f}, engine::Color::White(), kScreenOrder + 2);
  auto& squareArea = square.AddComponent<engine::ColorPickerArea>();
  squareArea.picker = picker;
  squareArea.focusPriority = 5;
  engine::Entity& hue = Node(rt, "Hue", &pickerEntity);
  Plate(hue, {1160.0f, 305.0f}, {440.0f, 80.0f}, engine::Color::White(), kScreenOrder + 2);
  hue.AddComponent<engine::ColorPickerArea>().kind = engine::ColorPickerArea::Kind::Hue;
  hue.GetComponent<engine::ColorPickerArea>()->picker = picker;
  engine::Ref<engine::ColorPicker> pickerHandle = picker;
  for (size_t i = 0; i < picker.swatches.size(); ++i) {
    const float x = 1500.0f + static_cast<float>(i % 2) * 120.0f;
    const float y = 800.0f - static_cast<float>(i / 2) * 112.0f;
    engine::Entity& swatch = Node(rt, "Swatch", &pickerEntity);
    Plate(swatch, {x, y}, {kFingerPoints, kFingerPoints}, picker.swatches[i], kScreenOrder + 2);
    const int index = static_cast<int>(i);
    auto& pick = swatch.AddComponent<engine::Button>();
    AddPressSound(pick);
    pick.onClick.Add([pickerHandle, index] {
      if (pickerHandle) pickerHandle->PickSwatch(index);
    });
  }
  script.colorPicker = picker;
  engine::Ref<PlayerCustomizationScript> scriptHandle = script;
  picker.onColorChanged.Subscribe([scriptHandle](engine::Color) {
    if (scriptHandle) scriptHandle->ChangePlayerColor();
  });

  // The seat stepper.
  engine::Entity& stepperEntity = Node(rt, "PlayerCustomizationSelection", &screen);
  auto& stepper = stepperEntity.AddComponent<PlayerCustomizationSelection>();
  stepper.customizationScript = script;
  stepper.displayText = Label(Node(rt, "SeatText", &stepperEntity), {480.0f, 870.0f}, kBodyTextPoints + 8.0f, "", kScreenOrder + 2);
  engine::Ref<PlayerCustomizationSelection> stepperHandle = stepper;
  stepper.previousButton =
      TextButton(rt, "PreviousPlayer", &stepperEntity, {220.0f, 870.0f}, kSmallButtonSize, "<", kButtonColor, kScreenOrder + 1, [stepperHandle] {
        if (stepperHandle) stepperHandle->PreviousPlayer();
      }).GetComponent<engine::Button>();
  stepper.nextButton =
      TextButton(rt, "NextPlayer", &stepperEntity, {740.0f, 870.0f}, kSmallButtonSize, ">", kButtonColor, kScreenOrder + 1, [stepperHandle] {
        if (stepperHandle) stepperHandle->NextPlayer();
      }).GetComponent<engine::Button>();

  const float y = 120.0f;
  TextButton(rt, "ResetColorsButton", &screen, {420.0f, y}, {480.0f, 120.0f}, "Factory colours", kButtonColor, kScreenOrder + 1,
             [scriptHandle] {
               if (scriptHandle) scriptHandle->ResetChanges();
             });
  engine::Entity& cancel =
      TextButton(rt, "CancelColorsButton", &screen, {1080.0f, y}, kWideButtonSize, "Cancel", kButtonColor, kScreenOrder + 1,
                 [scriptHandle, screens] {
                   if (scriptHandle) scriptHandle->DiscardAllChanges();
                   if (screens) screens->Show(nullptr);
                 });
  back.backButtons.emplace_back(cancel.GetComponent<engine::Button>());
  TextButton(rt, "ApplyColorsButton", &screen, {1560.0f, y}, kWideButtonSize, "Apply", kAccentColor, kScreenOrder + 1,
             [scriptHandle, screens, lineUp] {
               if (scriptHandle) scriptHandle->ApplyChanges();
               if (lineUp) lineUp->VisualizeSelectedPlayers();
               if (screens) screens->Show(nullptr);
             });
  screen.SetActive(false);
  return screen;
}

engine::Entity& BuildArenaScreen(engine::Runtime& rt, const std::vector<MenuArena>& arenas, engine::Ref<MenuScreens> screens,
                                 BackKeyQuit& back) {
  engine::Entity& screen = Node(rt, "ArenaScreen");
  Plate(screen, {960.0f, 540.0f}, {1920.0f, 1080.0f}, kPlateColor, kScreenOrder);
  Label(Node(rt, "Title", &screen), {960.0f, 1000.0f}, kTitlePoints, "Arenas", kScreenOrder + 2);
  Label(Node(rt, "Subtitle", &screen), {960.0f, 905.0f}, kSmallTextPoints, "Play picks one of the ticked arenas at random",
        kScreenOrder + 2)
      .color = kHeaderColor;

  engine::Entity& hint = Node(rt, "LastArenaHint", &screen);
  Label(hint, {960.0f, 250.0f}, kBodyTextPoints, "At least one arena stays ticked", kScreenOrder + 2).color = kHintColor;
  hint.SetActive(false);

  constexpr int kColumns = 3;
  for (size_t i = 0; i < arenas.size(); ++i) {
    const int column = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    const Vec2 at{480.0f + 480.0f * static_cast<float>(column), 760.0f - 190.0f * static_cast<float>(row)};
    engine::Entity& e = Node(rt, "MapSelectionButton", &screen);
    Plate(e, at, {440.0f, 160.0f}, kToggleColor, kScreenOrder + 1);
    Label(Node(rt, "Name", &e), at + Vec2{-40.0f, 0.0f}, kBodyTextPoints, arenas[i].displayName, kScreenOrder + 2);
    auto& button = e.AddComponent<MapSelectionButton>();
    button.mapManagerMapID = static_cast<int>(i);
    engine::Entity& check = Node(rt, "CheckMark", &e);
    Label(check, at + Vec2{160.0f, 0.0f}, kButtonTextPoints, "\xE2\x9C\x94", kScreenOrder + 2).color = {0.45f, 0.95f, 0.55f, 1.0f};
    engine::Entity& cross = Node(rt, "Cross", &e);
    Label(cross, at + Vec2{160.0f, 0.0f}, kButtonTextPoints, "\xE2\x9C\x98", kScreenOrder + 2).color = {1.0f, 0.45f, 0.4f, 1.0f};
    button.checkMarkImage = check;
    button.crossImage = cross;
    button.refusalHint = hint;
    engine::Ref<MapSelectionButton> handle = button;
    auto& press = e.AddComponent<engine::Button>();
    AddPressSound(press);
    press.onClick.Add([handle] {
      if (handle) handle->SwitchMapSelection();
    });
  }
  engine::Entity& done = TextButton(rt, "ArenasBackButton", &screen, {960.0f, 120.0f}, kWideButtonSize, "Back", kButtonColor,
                                    kScreenOrder + 1, [screens] {
                                      if (screens) screens->Show(nullptr);
                                    });
  back.backButtons.emplace_back(done.GetComponent<engine::Button>());
  screen.SetActive(false);
  return screen;
}

engine::Entity& BuildQuestion(engine::Runtime& rt, engine::Ref<MenuScreens> screens, BackKeyQuit& back) {
  engine::Entity& question = Node(rt, "QuitQuestion");
  Plate(question, {960.0f, 540.0f}, {8000.0f, 8000.0f}, kShadeColor, kQuestionOrder);
  Label(Node(rt, "Title", &question), {960.0f, 660.0f}, kTitlePoints, "Quit Gravitag?", kQuestionOrder + 2);
  engine::Runtime* runtime = &rt;
  TextButton(rt, "ConfirmQuitButton", &question, {760.0f, 460.0f}, kWideButtonSize, "Quit", kButtonColor, kQuestionOrder + 1,
             [runtime] { runtime->RequestQuit(); });
  engine::Entity& stay = TextButton(rt, "StayButton", &question, {1160.0f, 460.0f}, kWideButtonSize, "Stay", kAccentColor,
                                    kQuestionOrder + 1, [screens] {
                                      if (screens) screens->Show(nullptr);
                                    });
  back.backButtons.emplace_back(stay.GetComponent<engine::Button>());
  question.SetActive(false);
  return question;
}

// The sound switch and the effects volume, top right.
void BuildSound(engine::Runtime& rt, engine::Entity& setup) {
  const Vec2 at{1500.0f, 1000.0f};
  engine::Entity& e = Node(rt, "SoundSwitch", &setup);
  Plate(e, at, {260.0f, kFingerPoints}, kToggleColor, kSetupOrder);
  Label(Node(rt, "Text", &e), at + Vec2{30.0f, 0.0f}, kBodyTextPoints, "Sound", kSetupOrder + 2);
  engine::Entity& mark = Node(rt, "SoundMark", &e);
  auto& sound = e.AddComponent<SoundOnOff>();
  sound.targetRenderer = Plate(mark, at + Vec2{-85.0f, 0.0f}, {44.0f, 44.0f}, engine::Color::White(), kSetupOrder + 2);
  sound.soundOnSprite = "disc";
  sound.soundOffSprite = "ring";
  engine::Ref<SoundOnOff> handle = sound;
  auto& button = e.AddComponent<engine::Button>();
  AddPressSound(button);
  button.onClick.Add([handle] {
    if (handle) handle->SwitchSound();
  });

  engine::Slider& slider = WholeSlider(rt, "VolumeSlider", setup, {1780.0f, 1000.0f}, 220.0f, -80, 20);
  slider.wholeNumbers = false;
  Label(Node(rt, "VolumeText", &slider.entity()), {1780.0f, 1055.0f}, 30.0f, "Volume", kSetupOrder + 1).color = kHeaderColor;
  auto& volume = slider.entity().AddComponent<SoundOnOffMixerSlider>();
  engine::Ref<SoundOnOffMixerSlider> volumeHandle = volume;
  slider.onValueChanged.Subscribe([volumeHandle](float) {
    if (volumeHandle) volumeHandle->ChangeSoundVolumeWithSlider();
  });
}

// Returns the quit button, the setup's way back.
engine::Button& BuildMainButtons(engine::Runtime& rt, engine::Entity& setup, engine::Ref<MenuScreens> screens) {
  const float y = 150.0f;
  engine::Entity& play = Node(rt, "PlayButton", &setup);
  Plate(play, {960.0f, y}, {440.0f, 160.0f}, kAccentColor, kSetupOrder);
  Label(Node(rt, "Text", &play), {960.0f, y}, kTitlePoints * 0.8f, "Play", kSetupOrder + 1);
  auto& start = play.AddComponent<StartRandomGameButton>();
  engine::Ref<StartRandomGameButton> startHandle = start;
  auto& playButton = play.AddComponent<engine::Button>();
  AddPressSound(playButton);
  playButton.onClick.Add([startHandle] {
    if (startHandle) startHandle->StartRandomNow();
  });
  TextButton(rt, "ColoursButton", &setup, {230.0f, y}, kWideButtonSize, "Colours", kButtonColor, kSetupOrder,
             [screens] {
               if (screens) screens->Show(screens->colours.get());
             });
  TextButton(rt, "ArenasButton", &setup, {610.0f, y}, kWideButtonSize, "Arenas", kButtonColor, kSetupOrder,
             [screens] {
               if (screens) screens->Show(screens->arenas.get());
             });
  // The online entry takes the place at the right of the play button.
  engine::Entity& quit = TextButton(rt, "QuitButton", &setup, {1690.0f, y}, kWideButtonSize, "Quit", kButtonColor, kSetupOrder,
                                    [screens] {
                                      if (screens) screens->Show(screens->question.get());
                                    });
  return *quit.GetComponent<engine::Button>();
}

void BuildMenu(engine::Runtime& rt, const std::vector<MenuArena>& arenas) {
  SetUpLayers(rt);
  BuildRegistries(rt);
  rt.CreateEntity("TimeManager").AddComponent<TimeManager>();
  BuildMenuAudio(rt);

  engine::Entity& maps = rt.CreateEntity("MapSelectionManager");
  auto& mapManager = maps.AddComponent<MapSelectionManager>();
  for (const MenuArena& arena : arenas) {
    mapManager.allAvailableGameScenes.emplace_back(arena.sceneName);
    mapManager.allowedGameScenes.push_back(true);
    mapManager.mapIds.push_back(arena.mapId);
  }

  const std::vector<engine::Ref<engine::Entity>> figures = BuildFigures(rt);

  engine::Entity& setup = Node(rt, "Setup");
  auto& screens = rt.CreateEntity("MenuScreens").AddComponent<MenuScreens>();
  screens.setup = setup.AddComponent<engine::ControlGroup>();
  Label(Node(rt, "Title", &setup), {260.0f, 1000.0f}, kTitlePoints, "Gravitag", kSetupOrder + 1);
  BuildModeAndTime(rt, setup);
  BuildPlayers(rt, setup, figures);
  BuildBots(rt, setup);
  BuildSwitches(rt, setup);
  BuildSound(rt, setup);
  engine::Button& quit = BuildMainButtons(rt, setup, screens);
  engine::Ref<PlayerSelection> lineUp = setup.GetComponentInChildren<PlayerSelection>();

  // The back key leaves the screen on top, and from the setup asks to quit.
  auto& back = rt.CreateEntity("BackKey").AddComponent<BackKeyQuit>();
  screens.question = BuildQuestion(rt, screens, back);
  screens.colours = BuildColourScreen(rt, screens, lineUp, back);
  screens.arenas = BuildArenaScreen(rt, arenas, screens, back);
  back.backButtons.emplace_back(&quit);
}

}  // namespace

std::vector<MenuArena> MenuArenas(const ArenaCatalog& arenas) {
  std::vector<MenuArena> out;
  for (const std::string& name : arenas.Names()) {
    const ArenaData* arena = arenas.Find(name);
    if (!arena) continue;
    out.push_back({LevelSceneName(name), arena->mapId, arena->displayName.empty() ? name : arena->displayName});
  }
  return out;
}

void RegisterScenes(engine::Runtime& runtime) {
  std::vector<std::string> errors;
  std::shared_ptr<ArenaCatalog> arenas = LoadArenaCatalog(errors);
  for (const std::string& line : errors) runtime.log().Error(line);
  RegisterLevels(runtime, arenas);
  RegisterMenuScenes(runtime, std::move(arenas));
}

void RegisterMenuScenes(engine::Runtime& runtime, std::shared_ptr<ArenaCatalog> arenas) {
  runtime.RegisterScene(kMenuScene, [arenas](engine::Runtime& rt) { BuildMenu(rt, MenuArenas(*arenas)); });
  runtime.RegisterScene(kSplashScene, [](engine::Runtime& rt) {
    BuildRegistries(rt);
    Label(Node(rt, "Title"), {960.0f, 640.0f}, 180.0f, "Gravitag", kSetupOrder + 1);
    Label(Node(rt, "Tagline"), {960.0f, 480.0f}, kBodyTextPoints, "one button, ten players", kSetupOrder + 1).color = kHeaderColor;
    auto& colours = rt.CreateEntity("SplashFigures").AddComponent<ApplyColorsToPlayerSelection>();
    for (int seat = 0; seat < kMaxSeats; ++seat) {
      const float x = (static_cast<float>(seat) - (kMaxSeats - 1) / 2.0f) * kFigureSpacingUnits;
      colours.players.emplace_back(&BuildMenuFigure(rt, seat, {x, -4.0f}, kFigureScale));
    }
    rt.CreateEntity("WaitAndLoadLevel").AddComponent<WaitAndLoadLevel>().levelToLoad = kMenuScene;
  });
}

}  // namespace game::content
