/*
 * Exercises a character's switching, speed and shield rules, mostly in an offline scene where
 * fields are set by hand and frames are stepped. The offline scene advances 0.02 s a frame, so
 * frame counts stand for exact times. One test uses a rig instead: a button press on one device
 * has to reach a second device, while a raw member records the calls that cross the network.
 */
#include "game/online/PlayerMovementOnline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/online/OfflineScene.h"
#include "game/online/OnlineRig.h"
#include "game/online/PlayerControlButtonOnline.h"

namespace game {
namespace {

TEST(PlayerMovementOnline, ASwitchIsAllowedOnlyToAFreeRunningCharacterOnOrNearTheGround) {
  struct Case {
    const char* what;
    void (*set)(PlayerMovementOnline&);
    bool allowed;
  };
  const Case cases[] = {
      {"running", [](PlayerMovementOnline&) {}, true},
      {"dead", [](PlayerMovementOnline& c) { c.isDead = true; }, false},
      {"held", [](PlayerMovementOnline& c) { c.isFree = false; }, false},
      {"catching", [](PlayerMovementOnline& c) { c.canMove = false; }, false},
      {"airborne after a switch", [](PlayerMovementOnline& c) { c.isGrounded = false, c.wasGrounded = false; }, false},
      {"falling fast", [](PlayerMovementOnline& c) { c.gravityMoveSpeed = 4.0f; }, false},
      {"just switched", [](PlayerMovementOnline& c) { c.gravityCanBeSwitched = false; }, false},
  };
  for (const Case& c : cases) {
    OfflineScene scene;
    PlayerMovementOnline& character = scene.Character(0);
    // The base state allows a switch, as the first row shows. The row's setter has to run after
    // it, so that a refusal can be traced to the one condition the row spoils.
    character.isGrounded = true;
    character.gravityMoveSpeed = 0.0f;
    c.set(character);
    EXPECT_EQ(character.GravityCanBeSwitched(), c.allowed) << c.what;
  }
}

TEST(PlayerMovementOnline, TwoPressesWithinTheLockSendOneSwitchAndEveryDeviceMirrorsTheCharacter) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  OnlineDevice& b = rig.JoinedDevice(true);
  RawMember& watcher = rig.AddMember();
  PlayerMovementOnline& mine = *b.Own();
  // A press counts only once the character may switch, so the test waits for that state before it
  // touches the button.
  ASSERT_TRUE(rig.StepUntil([&] { return mine.GravityCanBeSwitched(); }, 5.0f));
  const net::ViewId view = mine.View()->viewId;
  // Dropping the calls recorded so far makes the count at the end cover only the presses below.
  watcher.calls.clear();
  PlayerControlButtonOnline* control = b.runtime.FindFirst<PlayerControlButtonOnline>();
  {
    engine::Runtime::Scope scope(b.runtime);
    EXPECT_TRUE(control->myButton->Press());
    // The second press may be refused by the button itself; if it does go through, the lock must
    // still be closed. HandleClick then goes past the button, so the lock inside the game code is
    // tried as well.
    EXPECT_FALSE(control->myButton->Press() && mine.gravityCanBeSwitched);
    control->HandleClick();
  }
  EXPECT_TRUE(mine.gravitySwitched);
  EXPECT_EQ(mine.transform().localScale.y, -1.0f);
  ASSERT_TRUE(rig.StepUntil([&] { return a.ByView(view)->gravitySwitched; }, 2.0f));
  EXPECT_EQ(a.ByView(view)->transform().localScale.y, -1.0f);
  // A surplus switch would need time to arrive, so the count is taken a little after the mirrored
  // state is seen.
  rig.Seconds(0.2f);
  size_t switches = 0;
  for (const RawMember::Call& call : watcher.calls) switches += call.viewId == view && call.name == "RPCSwitchGravity";
  EXPECT_EQ(switches, 1u);
}

TEST(PlayerMovementOnline, TheMastersStateBroadcastOverwritesFlagsAndSpeed) {
  OfflineScene scene;
  PlayerMovementOnline& character = scene.Character(3);
  // After the speed come gravitySwitched, then isFree and canMove, which are both false here, and
  // last isDead.
  EXPECT_EQ(character.RPCSendSpeedUpdate(12.0f, true, false, false, true), net::kAccepted);
  EXPECT_FLOAT_EQ(character.currentSpeed, 12.0f);
  EXPECT_TRUE(character.gravitySwitched);
  EXPECT_FALSE(character.isFree);
  EXPECT_FALSE(character.canMove);
  EXPECT_TRUE(character.isDead);
  EXPECT_EQ(character.transform().localScale.y, 1.0f);  // the position broadcast carries the scale
  // Negative, huge and NaN speeds are each refused, and the earlier 12 has to survive all three
  // calls.
  for (const float speed : {-1.0f, 1.0e6f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_NE(character.RPCSendSpeedUpdate(speed, false, true, true, false), net::kAccepted) << speed;
  }
  EXPECT_FLOAT_EQ(character.currentSpeed, 12.0f);
}

TEST(PlayerMovementOnline, BoostsAddUpAndWearOffButSpeedStaysCapped) {
  OfflineScene scene;
  PlayerMovementOnline& character = scene.Character(0, {0.0f, 6.0f});
  scene.Frames(1);
  // A boost of 5 s lasts 250 frames. The first ends at frame 250 and the second, begun at frame
  // 50, at frame 300, so the speed goes 5, 10, 15, then back to 10 and 5.
  character.StartRoutine(character.AddSpeedAndTakeAwayAgain(5.0f, 5.0f));
  scene.Frames(50);
  character.StartRoutine(character.AddSpeedAndTakeAwayAgain(5.0f, 5.0f));
  EXPECT_FLOAT_EQ(character.currentSpeed, 15.0f);
  scene.Frames(200);
  EXPECT_FLOAT_EQ(character.currentSpeed, 10.0f);
  scene.Frames(50);
  EXPECT_FLOAT_EQ(character.currentSpeed, 5.0f);

  // Running straight, 20 units a second asked, 15 given.
  character.currentSpeed = 20.0f;
  // Turning and gravity are switched off so that the whole movement lies along x and can be
  // measured as one difference.
  character.rotateTowardsCenter = false;
  character.rotateTowardsGround = false;
  character.gravity = 0.0f;
  character.gravityMoveSpeed = 0.0f;
  character.transform().SetRotationDegrees(0.0f);
  character.transform().SetPosition({-5.0f, 6.0f, 0.0f});
  scene.Frames(1);
  // The start is read after one settling frame. Ten frames are 0.2 s, which gives 3 units at the
  // capped 15, where an uncapped 20 would give 4.
  const float x = character.transform().Position().x;
  scene.Frames(10);
  EXPECT_NEAR(character.transform().Position().x - x, 15.0f * 0.2f, 1e-3f);
}

TEST(PlayerMovementOnline, ShieldsAddUpAndTheSeatLabelTakesTheSeatColour) {
  OfflineScene scene;
  PlayerMovementOnline& human = scene.Character(2, {-10.0f, 5.0f});
  PlayerMovementOnline& bot = scene.Character(-3, {10.0f, 5.0f}, true);
  scene.Frames(1);
  std::vector<std::string> labels;
  for (engine::TextLabel* label : scene.runtime.FindAll<engine::TextLabel>()) {
    if (label->entity().name != content::kSpawnTextTemplate) continue;
    labels.push_back(label->text + (label->color == engine::Color::White() ? " white" : " coloured"));
  }
  // The label shows the id plus one: 2 becomes P3 and -3 becomes P-2. Only the character with a
  // seat gets a coloured label.
  EXPECT_THAT(labels, ::testing::UnorderedElementsAre("P3 coloured", "P-2 white"));
  (void)bot;

  human.StartRoutine(human.AddShieldTimeAndTakeAwayAgain(5.0f));
  scene.Frames(100);
  human.StartRoutine(human.AddShieldTimeAndTakeAwayAgain(5.0f));
  // The first shield runs out at frame 250 and must not end the second, which lasts from frame 100
  // to frame 350. The checks sit at frames 349 and 351, one on either side of that end.
  scene.Frames(249);
  EXPECT_TRUE(human.isShielded);
  EXPECT_TRUE(human.shieldIndicatorParticles->ActiveSelf());
  scene.Frames(2);
  EXPECT_FALSE(human.isShielded);
  EXPECT_FALSE(human.shieldIndicatorParticles->ActiveSelf());
}

}  // namespace
}  // namespace game
