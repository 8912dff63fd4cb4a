/*
 * Runs seat buttons, seat input and bot clocks frame by frame and checks how characters answer
 * them. The button tests create one button and one score label per seat, drop characters into a
 * MatchFixture and step it, because a button finds its character only once that character has
 * started. Presses then travel from a button, key or screen touch to the character of the same
 * seat, which flips if its own rules allow it. The bot tests read or set switchGravityT, the
 * countdown to a bot's next flip attempt, either on bare controllers or on a dropped character.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/SeatRegistry.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerScoreText.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

// The three components of one button entity, borrowed from the runtime and so usable only while it
// lives.
struct SeatButton {
  PlayerControlButton* control = nullptr;
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;

  // False as soon as either half is off, so a test that needs the press itself to be blocked also
  // calls Press().
  bool Shown() const { return image->IsEnabled() && button->interactable; }
};

// The level's ten seat buttons, each press bound to its control, and a score
// label per seat.
std::vector<SeatButton> AddSeatButtons(engine::Runtime& runtime) {
  // The batch lasts until the function returns and holds back start-up until then, so controlID
  // and playerID are set before the components act on them.
  engine::Runtime::CreationBatch batch(runtime);
  std::vector<SeatButton> out;
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    engine::Entity& e = runtime.CreateEntity("PlayerControlButton");
    SeatButton b;
    b.image = &e.AddComponent<engine::Image>();
    b.image->color = {0.1f, 0.1f, 0.1f, 1.0f};
    b.button = &e.AddComponent<engine::Button>();
    b.control = &e.AddComponent<PlayerControlButton>();
    b.control->controlID = seat;
    // The handler holds a Ref, which tests false once the control is removed; a later click then
    // does nothing instead of reaching a dead component.
    engine::Ref<PlayerControlButton> handle = b.control;
    b.button->onClick.Add([handle] {
      if (handle) handle->HandleClick();
    });
    out.push_back(b);

    engine::Entity& label = runtime.CreateEntity("PlayerScoreText");
    label.AddComponent<engine::TextLabel>();
    label.AddComponent<PlayerScoreText>().playerID = seat;
  }
  return out;
}

// Returns null for a seat without a label. The callers dereference the result at once, so ask only
// for seats that AddSeatButtons has set up.
PlayerScoreText* ScoreLabel(engine::Runtime& runtime, int seat) {
  for (PlayerScoreText* label : runtime.FindAll<PlayerScoreText>()) {
    if (label->playerID == seat) return label;
  }
  return nullptr;
}

TEST(PlayerControlButton, StaysHiddenUntilACharacterOfItsSeatStartsThenFlipsIt) {
  MatchFixture f;  // four humans
  std::vector<SeatButton> buttons = AddSeatButtons(f.runtime);
  f.Frames(1);
  for (const SeatButton& b : buttons) {
    EXPECT_FALSE(b.Shown()) << "seat " << b.control->controlID;
    EXPECT_FALSE(b.button->Press()) << "a press on a seat without a character goes nowhere";
  }

  PlayerMovement& human = f.Drop(2, {0.0f, 2.0f});
  PlayerMovement& bot = f.Drop(6, {-8.0f, 6.0f}, true);
  f.Frames(1);
  EXPECT_TRUE(buttons[2].Shown());
  EXPECT_EQ(buttons[2].control->myPlayer.get(), &human);
  // The image was created dark grey, so the seat colour here shows that the control repainted it
  // when it found its character.
  EXPECT_EQ(buttons[2].image->color, MatchFixture::SeatColor(2).WithAlpha(0.8f));
  EXPECT_FALSE(buttons[6].Shown()) << "bots get no button";
  EXPECT_EQ(buttons[6].control->myPlayer.get(), nullptr);
  for (int seat : {0, 1, 3, 4, 5, 7, 8, 9}) EXPECT_FALSE(buttons[static_cast<size_t>(seat)].Shown()) << seat;
  EXPECT_EQ(human.myScoreText.get(), ScoreLabel(f.runtime, 2));
  EXPECT_TRUE(ScoreLabel(f.runtime, 2)->isEnabled);
  EXPECT_EQ(bot.myScoreText.get(), ScoreLabel(f.runtime, 6)) << "bots show their label too";
  EXPECT_FALSE(ScoreLabel(f.runtime, 0)->isEnabled);

  // The press has to come from the ground to be a fair test of the flip. The wait also stays far
  // below the three seconds a bot needs for its first attempt, so a flipped bot below could only
  // come from a press sent to the wrong seat.
  ASSERT_TRUE(f.FramesUntil([&] { return human.isGrounded; }, 1.0f));
  EXPECT_TRUE(buttons[2].button->Press());
  EXPECT_TRUE(human.gravitySwitched);
  EXPECT_FALSE(bot.gravitySwitched);

  // Every seat's own colour, bots included, at 80 % opacity.
  buttons[7].control->SetButtonColor();
  EXPECT_EQ(buttons[7].image->color, MatchFixture::SeatColor(7).WithAlpha(0.8f));
}

TEST(PlayerControlButton, HearsItsSeatFromTheRegistryWhateverTheDeviceAndTheFlipComesOnTheNextStep) {
  MatchFixture f;  // four humans
  std::vector<SeatButton> buttons = AddSeatButtons(f.runtime);
  f.runtime.seats().SetHumanSeats(4);
  PlayerMovement& human = f.Drop(1, {0.0f, 2.0f});
  PlayerMovement& other = f.Drop(3, {-8.0f, 6.0f});
  // A seat without a character: its key reaches the registry and goes no further.
  f.runtime.seats().PressSeat(2, 0.0);
  f.Frames(1);
  ASSERT_TRUE(f.FramesUntil([&] { return human.isGrounded; }, 1.0f));
  // Kept so that the flip can be checked as an exact change of sign, with the size of the scale
  // unchanged.
  const float scaleBefore = human.transform().localScale.y;

  // Seat 1's key, pressed between frames.
  engine::InputEvent key;
  key.kind = engine::InputEvent::Kind::KeyDown;
  key.key = engine::SeatRegistry::DefaultKeys()[1];
  f.runtime.input().Push(key);
  EXPECT_FALSE(human.gravitySwitched);
  // Push only queues the key, so nothing has flipped yet. Counting steps shows that the next frame
  // runs exactly one physics step and that the flip is already visible after it.
  const uint64_t steps = f.runtime.time().PhysicsStepCount();
  f.Frames(1);
  EXPECT_EQ(f.runtime.time().PhysicsStepCount(), steps + 1);
  EXPECT_TRUE(human.gravitySwitched);
  EXPECT_EQ(human.transform().localScale.y, -scaleBefore);
  EXPECT_FALSE(other.gravitySwitched);

  // A gamepad takes seat 0 (the first human seat without one); seat 3's
  // button, under a finger, still presses seat 3.
  EXPECT_EQ(f.runtime.seats().Connect({engine::DeviceKind::Gamepad, 5}), 0);
  ASSERT_TRUE(f.FramesUntil([&] { return other.isGrounded; }, 2.0f));
  f.runtime.seats().PressScreenButton(3, 0.0);
  f.Frames(1);
  EXPECT_TRUE(other.gravitySwitched);
}

TEST(PlayerControlButton, DisappearsWhenItsCharacterIsCaughtAndReturnsWithTheNext) {
  MatchFixture::Options options;
  options.matchController = true;
  MatchFixture f(options);
  f.PrepareSeats(8, 3);
  std::vector<SeatButton> buttons = AddSeatButtons(f.runtime);
  PlayerMovement& catcher = f.Drop(5, MatchFixture::Parking(5), true);
  PlayerMovement& victim = f.Drop(1, MatchFixture::Parking(1));
  f.Frames(1);
  ASSERT_TRUE(buttons[1].Shown());
  // Both stand at the same height, 0.9 units apart (-12.0 and -11.1), so the catch follows soon
  // after this frame.
  MatchFixture::LineUp(catcher, {-12.0f, 6.0f});
  MatchFixture::LineUp(victim, {-11.1f, 6.0f});

  ASSERT_TRUE(f.FramesUntil([&] { return victim.isDead; }, 1.5f));
  EXPECT_FALSE(buttons[1].Shown());
  EXPECT_FALSE(buttons[1].button->Press());
  EXPECT_EQ(buttons[1].control->myPlayer.get(), &victim) << "still points at the old character, out of reach";

  const double caught = f.Now();
  // The caught character and its replacement both belong to seat 1, so the old one is remembered
  // to tell them apart.
  engine::Ref<PlayerMovement> old = victim;
  // Gives null while the caught character is the only one found for the seat, which is what the
  // wait below polls for.
  auto nextOfSeat = [&]() -> PlayerMovement* {
    for (PlayerMovement* c : f.CharactersOfSeat(1)) {
      if (c != old.get()) return c;
    }
    return nullptr;
  };
  ASSERT_TRUE(f.FramesUntil([&] { return nextOfSeat() != nullptr; }, 2.0f));
  // At 0.02 seconds a frame, the tolerance of 0.05 allows about two frames of delay.
  EXPECT_NEAR(f.Now() - caught, 1.0, 0.05) << "the seat comes back a second later";
  EXPECT_FALSE(buttons[1].Shown()) << "until the new character starts";
  f.Frames(1);
  PlayerMovement* next = nextOfSeat();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->entity().GetComponent<BotMovement>(), nullptr) << "a human seat";
  EXPECT_TRUE(buttons[1].Shown());
  EXPECT_EQ(buttons[1].control->myPlayer.get(), next);
}

// Bare bot controllers, without a character: only their clocks run.
std::vector<BotMovement*> AddBots(engine::Runtime& runtime, int count) {
  engine::Runtime::CreationBatch batch(runtime);
  std::vector<BotMovement*> out;
  for (int i = 0; i < count; ++i) out.push_back(&runtime.CreateEntity("bot").AddComponent<BotMovement>());
  return out;
}

TEST(BotMovement, FirstAttemptComesThreeToEightSecondsInAndLaterOnesEveryOneToSix) {
  engine::Runtime runtime;
  // A fixed seed repeats the same draws in every run, so the checks on how widely they spread
  // cannot fail by chance.
  runtime.random().Seed(7);
  const std::vector<BotMovement*> bots = AddBots(runtime, 40);
  // This single step both draws each clock and takes one frame off it: a draw of 3.00 reads 2.98
  // afterwards.
  runtime.Step(0.02f);

  std::vector<float> first;
  for (BotMovement* bot : bots) {
    first.push_back(bot->switchGravityT + 0.02f);  // as drawn, before its first frame's count-down
    EXPECT_GE(bot->switchGravityT + 0.02f, 3.0f);
    EXPECT_LE(bot->switchGravityT + 0.02f, 8.0f);
  }
  const auto [lo, hi] = std::minmax_element(first.begin(), first.end());
  EXPECT_LT(*lo, 4.0f) << "drawn over the whole range";
  EXPECT_GT(*hi, 7.0f);

  // Every attempt draws a new interval: the clock jumps up.
  std::vector<std::vector<double>> attempts(bots.size());
  std::vector<float> last(bots.size());
  for (size_t i = 0; i < bots.size(); ++i) last[i] = bots[i]->switchGravityT;
  // 1250 frames of 0.02 seconds make 25 seconds. Even the slowest bot, drawing 8, 6 and 6, has
  // made its third attempt after about 20, which is why three per bot can be demanded below.
  for (int frame = 0; frame < 1250; ++frame) {
    runtime.Step(0.02f);
    for (size_t i = 0; i < bots.size(); ++i) {
      const float now = bots[i]->switchGravityT;
      // Between attempts the clock only falls. At an attempt it is near zero and the new draw is
      // at least 1, so no attempt can slip by without a rise.
      if (now > last[i]) {
        attempts[i].push_back(runtime.time().GameTime());
        EXPECT_GE(now, 1.0f);
        EXPECT_LE(now, 6.0f);
      }
      last[i] = now;
    }
  }
  // Both start outside the possible range of 1 to 6, so the first interval measured replaces them.
  float shortest = 10.0f;
  float longest = 0.0f;
  for (size_t i = 0; i < bots.size(); ++i) {
    ASSERT_GE(attempts[i].size(), 3u) << "bot " << i;
    // Attempts happen only on frames, so a drawn time can be overshot by up to one step of 0.02;
    // the extra 0.001 covers rounding.
    EXPECT_NEAR(attempts[i][0], first[i], 0.021) << "bot " << i;
    for (size_t k = 1; k < attempts[i].size(); ++k) {
      const float interval = static_cast<float>(attempts[i][k] - attempts[i][k - 1]);
      EXPECT_GE(interval, 1.0f - 0.021f);
      EXPECT_LE(interval, 6.0f + 0.021f);
      shortest = std::min(shortest, interval);
      longest = std::max(longest, interval);
    }
  }
  EXPECT_LT(shortest, 2.0f);
  EXPECT_GT(longest, 5.0f);
}

TEST(BotMovement, APausedGameMakesNoAttempt) {
  MatchFixture f;
  PlayerMovement& bot = f.Drop(5, {0.0f, 2.0f}, true);
  BotMovement* controller = bot.entity().GetComponent<BotMovement>();
  ASSERT_TRUE(f.FramesUntil([&] { return bot.isGrounded; }, 1.0f));
  // Set after start-up, which draws a value of its own. With 0.1 left the attempt is about five
  // frames away, so ten seconds of running time would certainly have triggered it.
  controller->switchGravityT = 0.1f;
  f.runtime.time().SetTimeScale(0.0f);
  f.Seconds(10.0f);
  EXPECT_EQ(controller->switchGravityT, 0.1f);
  EXPECT_FALSE(bot.gravitySwitched);

  f.runtime.time().SetTimeScale(1.0f);
  // Six frames, enough to use up the remaining 0.1 even if rounding costs one more. The new
  // interval may already have lost a frame or two, hence the 0.04 below.
  f.Seconds(0.12f);
  EXPECT_TRUE(bot.gravitySwitched) << "the attempt flips its character";
  EXPECT_GE(controller->switchGravityT, 1.0f - 0.04f);
}

TEST(BotMovement, AnAttemptRefusedInTheAirIsLostUntilTheNextInterval) {
  MatchFixture f;
  PlayerMovement& bot = f.Drop(5, {0.0f, 2.0f}, true);
  BotMovement* controller = bot.entity().GetComponent<BotMovement>();
  ASSERT_TRUE(f.FramesUntil([&] { return bot.isGrounded; }, 1.0f));
  bot.SwitchGravity();
  // isGrounded is renewed by the physics step, so one frame must pass before the character counts
  // as airborne.
  f.Frames(1);
  ASSERT_FALSE(bot.isGrounded);
  // Less than one frame's 0.02, so the attempt falls in the very next frame, while the character
  // is still in the air.
  controller->switchGravityT = 0.01f;
  f.Frames(1);
  // A second accepted switch would have turned the flag back to false.
  EXPECT_TRUE(bot.gravitySwitched) << "refused: airborne after a switch";
  const float interval = controller->switchGravityT;
  EXPECT_GE(interval, 1.0f - 0.02f);

  // It lands meanwhile, yet no second try comes before the interval is up.
  bool landed = false;
  // Stops on a new draw or just before the next attempt. A frame entered with slightly more than
  // 0.03 left ends above 0.01, so no regular attempt falls inside the loop and any flip seen there
  // would be a retry.
  while (controller->switchGravityT <= interval && controller->switchGravityT > 0.03f) {
    f.Frames(1);
    landed = landed || bot.isGrounded;
    ASSERT_TRUE(bot.gravitySwitched);
  }
  // A short interval can run out before the character reaches the opposite surface, so the landing
  // is demanded only when there was time for it.
  if (interval > 1.5f) {
    EXPECT_TRUE(landed);
  }
}

}  // namespace
}  // namespace game
