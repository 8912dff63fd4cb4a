/*
 * Tests the pickups that give speed, a shield or a life, across devices that share a room. Park
 * first moves the pickups out of reach and waits until they are fully grown, then Touch triggers a
 * chosen one by hand, so no chance collision disturbs the result. The effect and the regrowth are
 * then compared between the devices.
 */
#include "game/online/SpeedBonusOnline.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/online/OnlineRig.h"

namespace game {
namespace {

// Returns the first pickup of the type and throws if there is none, so a test stops there instead
// of working with a null.
SpeedBonusOnline& Pickup(OnlineDevice& device, SpeedBonusOnline::BonusType type) {
  for (SpeedBonusOnline* pickup : device.All<SpeedBonusOnline>()) {
    if (pickup->myBonusType == type) return *pickup;
  }
  throw std::runtime_error("no such pickup");
}

// Out of every character's way, and ready.
void Park(OnlineRig& rig, std::initializer_list<OnlineDevice*> devices) {
  float x = 0.0f;
  for (OnlineDevice* device : devices) {
    x = 0.0f;
    // Because x restarts at 0 for each device, its pickups stand at x = 5, 10, 15 and so on, all
    // at height 60.
    for (SpeedBonusOnline* pickup : device->All<SpeedBonusOnline>()) pickup->transform().SetPosition({x += 5.0f, 60.0f, 0.0f});
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(rig.StepUntil(
      [&] {
        for (OnlineDevice* device : devices) {
          for (SpeedBonusOnline* pickup : device->All<SpeedBonusOnline>()) {
            if (pickup->bonusReadyT < 1.0f) return false;
          }
        }
        return true;
      },
      4.0f));
}

// A character touching a pickup on one device.
void Touch(OnlineDevice& device, SpeedBonusOnline& pickup, PlayerMovementOnline& character) {
  // The trigger handler is called directly under the device's own runtime, so the character can be
  // anywhere in the level.
  engine::Runtime::Scope scope(device.runtime);
  pickup.OnTriggerEnter(*character.entity().GetComponent<engine::CircleCollider>());
}

TEST(SpeedBonusOnline, ACollectedPickupGivesItsEffectOnEveryDeviceAndRegrows) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  OnlineDevice& b = rig.JoinedDevice(true);
  Park(rig, {&a, &b});
  const net::ViewId mine = b.Own()->View()->viewId;
  const int seat = b.Own()->playerID;
  SpeedBonusOnline& speed = Pickup(b, SpeedBonusOnline::BonusType::Speed);

  Touch(b, speed, *b.Own());
  EXPECT_EQ(speed.bonusReadyT, 0.0f);
  EXPECT_FLOAT_EQ(b.Own()->currentSpeed, 10.0f);
  ASSERT_TRUE(rig.StepUntil([&] { return a.ByView(mine)->currentSpeed == 10.0f; }, 1.0f));
  // The copy on the other device has restarted its growth too, and may have grown a little while
  // the call travelled.
  EXPECT_LT(Pickup(a, SpeedBonusOnline::BonusType::Speed).bonusReadyT, 0.2f);
  // Growing, it gives nothing.
  Touch(b, speed, *b.Own());
  // Had the second touch counted, the speed would now be 15.
  rig.Seconds(0.2f);
  EXPECT_FLOAT_EQ(b.Own()->currentSpeed, 10.0f);
  EXPECT_GT(speed.transform().localScale.x, 0.0f);
  EXPECT_LT(speed.transform().localScale.x, 1.0f);

  // A life for a seat; none for a bot.
  SpeedBonusOnline& life = Pickup(a, SpeedBonusOnline::BonusType::Life);
  const int lives = a.Match()->livesLeft[static_cast<size_t>(seat)];
  const std::vector<int> before = a.Match()->livesLeft;
  Touch(a, life, *a.Bots().front());
  // The wait lets the life pickup be fully grown again before the seat's turn, whatever the bot's
  // touch did to it.
  rig.Seconds(3.2f);
  EXPECT_EQ(a.Match()->livesLeft, before);
  Touch(a, life, *a.ByView(mine));
  ASSERT_TRUE(rig.StepUntil([&] { return b.Match()->livesLeft[static_cast<size_t>(seat)] == lives + 1; }, 1.0f));
  EXPECT_EQ(a.Match()->livesLeft[static_cast<size_t>(seat)], lives + 1);

  // The speed wears off five seconds after it was taken.
  ASSERT_TRUE(rig.StepUntil([&] { return b.Own()->currentSpeed == 5.0f; }, 3.0f));
  EXPECT_GE(speed.bonusReadyT, 1.0f);
  EXPECT_EQ(speed.transform().localScale, speed.initialSize);
}

TEST(SpeedBonusOnline, ADeviceThatJoinsSeesAHalfGrownPickupHalfGrown) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  Park(rig, {&a});
  SpeedBonusOnline& shield = Pickup(a, SpeedBonusOnline::BonusType::Shield);
  Touch(a, shield, *a.Own());
  EXPECT_TRUE(a.Own()->isShielded);
  rig.Seconds(1.5f);
  OnlineDevice& b = rig.AddDevice();
  ASSERT_TRUE(rig.StepUntil([&] { return b.Session().InRoom(); }, 10.0f));
  rig.Seconds(0.2f);
  EXPECT_NEAR(Pickup(b, SpeedBonusOnline::BonusType::Shield).bonusReadyT, shield.bonusReadyT, 0.1f);
  // The pickup must still be growing here; two fully grown ones would also agree and show nothing
  // about the state handed to a newcomer.
  EXPECT_LT(shield.bonusReadyT, 0.9f);
}

}  // namespace
}  // namespace game
