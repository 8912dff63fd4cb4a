/*
 * Checks how seat and team colours are looked up, turned into text and back, kept from one run to
 * the next and put on characters and score labels. Most tests build a ColorScene, whose tables are
 * computed from the seat number, so an expected colour can be worked out again instead of
 * remembered. The registry holds its saved colours as soon as its creation batch has closed, while
 * characters take theirs on the next stepped frame. Edits go to the working copy or straight to
 * the player colours, and the tests look into the preference store by key to see that nothing is
 * written before an explicit save.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/menu/ColorManager.h"
#include "game/menu/PlayerColor.h"
#include "game/menu/TeamColorText.h"

namespace game {
namespace {

using engine::Color;

// Red rises and blue falls with the seat, so no two seats share a colour: seat 2 gives {0.2, 0.5,
// 0.8, 1}. Seats 0 to 9 stay between 0 and 1, and none is white, which is kept for bots and bad
// indices.
Color Seat(int seat) { return {0.1f * static_cast<float>(seat), 0.5f, 1.0f - 0.1f * static_cast<float>(seat), 1.0f}; }
// Green is 0.25 here and 0.5 in Seat, so a test can tell from any colour which of the two tables
// it came from.
Color Original(int seat) { return {0.05f * static_cast<float>(seat), 0.25f, 0.75f, 1.0f}; }
const Color kTeam0{1.0f, 0.4f, 0.2f, 1.0f};
const Color kTeam1{0.2f, 0.6f, 1.0f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The preference key of a zero-based seat: seat 4 is stored under "ColorPlayer4".
std::string Key(int seat) { return "ColorPlayer" + std::to_string(seat); }

// The menu's registries: three humans, ten scene colours that differ from
// the factory ones, two team colours.
struct ColorScene {
  // A null store keeps the runtime's own one. A given store has to be in place before the registry
  // is created, because the registry reads its saved colours while it starts up.
  explicit ColorScene(std::unique_ptr<engine::MemoryPreferenceStore> store = nullptr) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    if (store) runtime.SetPreferences(std::move(store));
    // Declared after the store is set and closed at the end of the constructor, so the components
    // start only once the fields below are filled. If the registry started earlier, its tables
    // would still be empty when the saved colours are loaded.
    engine::Runtime::CreationBatch batch(runtime);
    settings = &runtime.CreateEntity("settings").AddComponent<PlayerCountManager>();
    // Keeps the count of three set on the next line from being replaced by a saved option.
    settings->loadSavedOptionsOnStart = false;
    settings->playerCount = 3;
    colors = &AddRegistry(runtime);
  }

  // Static, so that a scene builder can add a second registry to the runtime it is handed. The
  // three seat tables run in parallel: index n means the same seat in each of them.
  static ColorManager& AddRegistry(engine::Runtime& runtime) {
    ColorManager& c = runtime.CreateEntity("ColorManager").AddComponent<ColorManager>();
    for (int seat = 0; seat < 10; ++seat) {
      c.playerColors.push_back(Seat(seat));
      c.originalColors.push_back(Original(seat));
      c.playerWeapons.push_back("weapon" + std::to_string(seat));
    }
    c.teamColors = {kTeam0, kTeam1};
    return c;
  }

  // Looks at the ten seat keys only and stops at the first one present, so false means that no
  // seat has been saved.
  bool StoreHasAnyColour() {
    for (int seat = 0; seat < 10; ++seat) {
      if (runtime.preferences().HasKey(Key(seat))) return true;
    }
    return false;
  }

  engine::Runtime runtime;
  PlayerCountManager* settings = nullptr;  // owned by the runtime's entities
  ColorManager* colors = nullptr;
};

// Compares channel by channel, for colours that went through text and so lost whatever did not fit
// into a byte.
void ExpectNear(Color actual, Color expected, float tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// With three humans, seats 0 to 2 are human and seats from 3 up are bots. Both queries agree
// except on bot seats inside the table; outside the table both give white.
TEST(ColorManager, BotsAreWhiteOnlyForTheSeatColourQuery) {
  ColorScene scene;
  struct Case {
    int index;
    Color withBotRule;
    Color withoutBotRule;
  };
  const Case cases[] = {
      {0, Seat(0), Seat(0)},
      {2, Seat(2), Seat(2)},
      {3, Color::White(), Seat(3)},  // first bot seat with three humans
      {9, Color::White(), Seat(9)},
      {-1, Color::White(), Color::White()},
      {10, Color::White(), Color::White()},  // past the ten entries
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene.colors->GetPlayerColorAndWhiteForBots(c.index), c.withBotRule) << "index " << c.index;
    EXPECT_EQ(scene.colors->GetPlayerColor(c.index), c.withoutBotRule) << "index " << c.index;
  }

  // Seat 3 was a bot seat a moment ago. With five humans it is a human one and shows its own
  // colour, with no restart or refresh in between.
  scene.settings->playerCount = 5;
  EXPECT_EQ(scene.colors->GetPlayerColorAndWhiteForBots(3), Seat(3)) << "the human count is read on every call";
  EXPECT_EQ(scene.colors->GetTeamColor(0), kTeam0);
  EXPECT_EQ(scene.colors->GetTeamColor(1), kTeam1);
  EXPECT_EQ(scene.colors->GetPlayerWeapon(4), "weapon4");
  // A weapon index outside the table falls back to entry 0, on either side, where a colour index
  // falls back to white.
  EXPECT_EQ(scene.colors->GetPlayerWeapon(10), "weapon0");
  EXPECT_EQ(scene.colors->GetPlayerWeapon(-3), "weapon0");
}

// Each channel is clamped to 0..1, multiplied by 255 and rounded to the nearest byte, with ties
// going to the even one. So 254.5 becomes 254, written FE, where rounding halves up would give FF.
TEST(ColorManager, WritesEightUpperCaseDigitsRoundingHalvesToEven) {
  struct Case {
    Color color;
    const char* text;
  };
  // (n + 0.5) / 255 is exactly half-way between two bytes.
  auto half = [](int n) { return (static_cast<float>(n) + 0.5f) / 255.0f; };
  const Case cases[] = {
      {kRed, "#FF0000FF"},
      {{0.0f, 0.0f, 0.0f, 0.0f}, "#00000000"},
      {{half(127), half(126), half(0), half(1)}, "#807E0002"},   // 127.5 -> 128, 126.5 -> 126, 0.5 -> 0, 1.5 -> 2
      {{half(254), 1.0f, 171.0f / 255.0f, 0.25f}, "#FEFFAB40"},  // 0.25 * 255 = 63.75 -> 64
      {{-0.5f, 2.0f, 0.0f, 1.0f}, "#00FF00FF"},                   // clamped
      {{kNaN, 1.0f, kNaN, kNaN}, "#00FF0000"},                    // not a number: 0
  };
  for (const Case& c : cases) EXPECT_EQ(FormatHexColor(c.color), c.text);
}

TEST(ColorManager, ReadsWhatItWritesAndRejectsWhatIsNotAColour) {
  const auto red = ParseHexColor("#FF0000FF");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ(*red, kRed);
  // Lower-case digits are read as well, although only upper-case ones are written. Hex 80 is 128
  // and c0 is 192, hence the fractions below.
  const auto lower = ParseHexColor("#80ff00c0");
  ASSERT_TRUE(lower.has_value());
  ExpectNear(*lower, {128.0f / 255.0f, 1.0f, 0.0f, 192.0f / 255.0f}, 1e-6f);

  // In turn: nothing, no digits, no hash sign, seven digits, nine digits, a letter that is no hex
  // digit, a space inside the right length, and a colour name.
  for (const char* text : {"", "#", "FF0000FF", "#FF0000F", "#FF0000FF0", "#GG0000FF", "#FF00 0FF", "red"}) {
    EXPECT_FALSE(ParseHexColor(text).has_value()) << '"' << text << '"';
  }
}

// A store with none of the keys counts as a first start and logs no error, unlike a store in which
// only some of the keys can be read.
TEST(ColorManager, FirstStartKeepsTheSceneColoursAndWritesNothing) {
  ColorScene scene;
  scene.runtime.StepFrames(3, 0.02f);
  for (int seat = 0; seat < 10; ++seat) EXPECT_EQ(scene.colors->playerColors[static_cast<size_t>(seat)], Seat(seat));
  EXPECT_EQ(scene.colors->customizedColorsInProgress, scene.colors->playerColors)
      << "the working copy starts as a copy";
  EXPECT_FALSE(scene.StoreHasAnyColour());
  EXPECT_TRUE(scene.runtime.log().CapturedTexts(engine::LogLevel::Error).empty());
}

TEST(ColorManager, SavedColoursComeBackOnTheNextStart) {
  // Each channel falls on a whole byte: 51, 102, 153 and 204, which are 33, 66, 99 and CC in hex.
  const Color kSlate{0.2f, 0.4f, 0.6f, 0.8f};
  std::vector<std::string> written;
  {
    ColorScene first;
    first.colors->ChangeColor(0, kRed);
    first.colors->ChangeColor(7, kSlate);
    first.colors->SavePlayerColors();
    // The strings are copied out here because the first runtime, and its store with it, is gone at
    // the end of this block.
    for (int seat = 0; seat < 10; ++seat) written.push_back(first.runtime.preferences().GetString(Key(seat)));
    EXPECT_FALSE(first.runtime.preferences().HasKey("ColorPlayer10"));
  }
  EXPECT_EQ(written[0], "#FF0000FF");
  EXPECT_EQ(written[7], "#336699CC");
  EXPECT_EQ(written[9], FormatHexColor(Seat(9)));

  // The next run of the game: a new registry over the same saved strings.
  auto store = std::make_unique<engine::MemoryPreferenceStore>();
  for (int seat = 0; seat < 10; ++seat) store->SetString(Key(seat), written[static_cast<size_t>(seat)]);
  // No frame is stepped after this: the saved colours must already be loaded when the constructor
  // returns.
  ColorScene next(std::move(store));
  EXPECT_EQ(next.colors->playerColors[0], kRed);
  for (int seat = 1; seat < 10; ++seat) {
    SCOPED_TRACE(seat);
    // Rounding to a byte moves a channel by at most 0.5 / 255; the extra hundredth leaves room for
    // float error.
    ExpectNear(next.colors->playerColors[static_cast<size_t>(seat)], seat == 7 ? kSlate : Seat(seat),
               0.51f / 255.0f);  // the nearest byte
  }
  EXPECT_EQ(next.colors->GetCustomizeColor(0), kRed) << "the working copy is built from the loaded colours";
}

TEST(ColorManager, AnUnreadableSavedEntryKeepsTheScenesColourWithAnErrorLine) {
  auto store = std::make_unique<engine::MemoryPreferenceStore>();
  for (int seat = 0; seat < 9; ++seat) store->SetString(Key(seat), "#00FF00FF");
  // Overwrites the good entry from the loop, so one seat has text that is no colour and another
  // has no key at all. Both take the same path: the missing key is reported as an empty string.
  store->SetString(Key(4), "purple");
  // ColorPlayer9 is missing: the table grew since the last save.
  ColorScene scene(std::move(store));

  for (int seat = 0; seat < 10; ++seat) {
    const bool unreadable = seat == 4 || seat == 9;
    EXPECT_EQ(scene.colors->playerColors[static_cast<size_t>(seat)], unreadable ? Seat(seat) : kGreen)
        << "seat " << seat;
  }
  EXPECT_EQ(scene.runtime.log().CapturedTexts(engine::LogLevel::Error),
            (std::vector<std::string>{
                "saved colour ColorPlayer4 (\"purple\") is not a colour; keeping the scene's colour",
                "saved colour ColorPlayer9 (\"\") is not a colour; keeping the scene's colour",
            }));
}

// Three tables take part: the working copy, the player colours in use and the factory colours. The
// steps below follow seat 2 through every move between them and check the store along the way.
TEST(ColorManager, WorkingCopyChangesNothingUntilAppliedAndOnlySavingWrites) {
  ColorScene scene;
  ColorManager& c = *scene.colors;

  c.ChangeCustomizeColor(2, kRed);
  EXPECT_EQ(c.GetCustomizeColor(2), kRed);
  EXPECT_EQ(c.GetPlayerColor(2), Seat(2));
  // Discarding fills the working copy from the player colours again, which still hold the scene's
  // colour because the edit was never applied.
  c.DiscardCustomizedColors();
  EXPECT_EQ(c.GetCustomizeColor(2), Seat(2));

  c.ChangeCustomizeColor(2, kRed);
  c.ApplyCustomizedColors();
  EXPECT_EQ(c.GetPlayerColor(2), kRed);
  EXPECT_FALSE(scene.StoreHasAnyColour()) << "applying does not save";

  c.ResetCustomizeColorsToOriginalColors();
  EXPECT_EQ(c.GetCustomizeColor(2), Original(2));
  EXPECT_EQ(c.GetCustomizeColor(5), Original(5));
  EXPECT_EQ(c.GetPlayerColor(2), kRed) << "only the working copy goes back to the factory colours";
  EXPECT_FALSE(scene.StoreHasAnyColour());

  // This takes the working copy back to the colours in use, here the applied red, not to the
  // factory ones. ResetColors below puts the factory colours into both tables.
  c.ResetCustomizeColors();
  EXPECT_EQ(c.GetCustomizeColor(2), kRed);
  c.ResetColors();
  EXPECT_EQ(c.GetPlayerColor(2), Original(2));
  EXPECT_EQ(c.GetCustomizeColor(2), Original(2));
  EXPECT_FALSE(scene.StoreHasAnyColour()) << "a reset saves nothing either";

  EXPECT_EQ(c.GetCustomizeColor(-1), Color::White());
  EXPECT_EQ(c.GetCustomizeColor(10), Color::White());
}

// The bad channel is replaced on the way in, by both setters, so what is kept can be compared and
// saved as usual. Saving seat 5 writes alpha as 00 and adds no further error line.
TEST(ColorManager, AChannelThatIsNotANumberIsKeptAsZeroWithAnErrorLine) {
  ColorScene scene;
  ColorManager& c = *scene.colors;
  c.ChangeCustomizeColor(4, {kNaN, 0.5f, 1.0f, 1.0f});
  EXPECT_EQ(c.GetCustomizeColor(4), (Color{0.0f, 0.5f, 1.0f, 1.0f}));
  c.ChangeColor(5, {1.0f, 1.0f, 1.0f, kNaN});
  EXPECT_EQ(c.GetPlayerColor(5), (Color{1.0f, 1.0f, 1.0f, 0.0f}));
  c.SavePlayerColors();
  EXPECT_EQ(scene.runtime.preferences().GetString(Key(5), ""), "#FFFFFF00");
  EXPECT_EQ(scene.runtime.log().CapturedTexts(engine::LogLevel::Error),
            (std::vector<std::string>{"colour for seat 4 has a channel that is not a number; it becomes 0",
                                      "colour for seat 5 has a channel that is not a number; it becomes 0"}));
}

TEST(ColorManager, FirstRegistryWinsAndSurvivesASceneLoad) {
  ColorScene scene;
  scene.runtime.RegisterScene("menu", [](engine::Runtime& rt) {
    ColorManager& copy = ColorScene::AddRegistry(rt);
    // The second registry gets a colour of its own for seat 0, so the red expected below can only
    // come from the first one.
    copy.playerColors[0] = kGreen;
  });
  scene.colors->ChangeColor(0, kRed);
  ASSERT_TRUE(scene.runtime.LoadSceneNow("menu"));
  EXPECT_EQ(ColorManager::instance.get(), scene.colors);
  // The later copy is gone after the load, not just idle.
  EXPECT_EQ(scene.runtime.FindAll<ColorManager>().size(), 1u);
  EXPECT_EQ(scene.colors->GetPlayerColor(0), kRed);
}

// A character's tint, as the character template has it.
struct Tinted {
  PlayerMovement* movement = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  PlayerColor* color = nullptr;
};

// The seat is set while the batch is open, so PlayerColor finds the right playerID when it starts.
// The returned pointers belong to the runtime's entities and must not outlive them.
Tinted AddCharacter(engine::Runtime& runtime, int seat) {
  engine::Runtime::CreationBatch batch(runtime);
  engine::Entity& e = runtime.CreateEntity("character");
  Tinted t;
  t.sprite = &e.AddComponent<engine::SpriteRenderer>();
  t.movement = &e.AddComponent<PlayerMovement>();
  t.movement->playerID = seat;
  t.movement->canMove = false;  // stands still: no ground in this scene
  t.color = &e.AddComponent<PlayerColor>();
  t.color->renderersToChange.emplace_back(t.sprite);
  return t;
}

TEST(PlayerColor, TakesItsSeatsColourOnceBeforeTheFirstFrame) {
  ColorScene scene;
  const Tinted human = AddCharacter(scene.runtime, 1);
  // Seat 6 is a bot seat with three humans, so it stays white although the table has a colour for
  // it.
  const Tinted bot = AddCharacter(scene.runtime, 6);
  EXPECT_EQ(human.sprite->color, Color::White()) << "not before the first frame";
  scene.runtime.Step(0.02f);
  EXPECT_EQ(human.sprite->color, Seat(1));
  EXPECT_EQ(human.color->myColor, Seat(1));
  EXPECT_EQ(bot.sprite->color, Color::White());
  EXPECT_EQ(bot.color->myColor, Color::White());

  scene.colors->ChangeColor(1, kRed);
  scene.runtime.StepFrames(3, 0.02f);
  EXPECT_EQ(human.sprite->color, Seat(1)) << "a character already in the arena keeps its tint";
  EXPECT_EQ(human.color->myColor, Seat(1));
  EXPECT_EQ(AddCharacter(scene.runtime, 1).color->myColor, Color::White());
  scene.runtime.Step(0.02f);
  // The newest character is last in the list. It was created after the change to red but is tinted
  // only by the step above.
  EXPECT_EQ(scene.runtime.FindAll<PlayerColor>().back()->myColor, kRed)
      << "the seat's next character takes the new colour";
}

TEST(TeamColorText, TakesItsTeamsColourAndTheTextItIsGiven) {
  ColorScene scene;
  engine::TextLabel* labels[2] = {};
  TeamColorText* texts[2] = {};
  {
    engine::Runtime::CreationBatch batch(scene.runtime);
    for (int team = 0; team < 2; ++team) {
      engine::Entity& e = scene.runtime.CreateEntity("team score");
      labels[team] = &e.AddComponent<engine::TextLabel>();
      texts[team] = &e.AddComponent<TeamColorText>();
      // Set before the batch closes, so that each text looks up its own team's colour when it
      // starts.
      texts[team]->teamID = team;
    }
  }
  scene.runtime.Step(0.02f);
  EXPECT_EQ(labels[0]->color, kTeam0);
  EXPECT_EQ(labels[1]->color, kTeam1);
  texts[1]->SetText("12");
  EXPECT_EQ(labels[1]->text, "12");
  EXPECT_EQ(labels[0]->text, "");
}

}  // namespace
}  // namespace game
