/*
 * Checks that an entity with this component is switched off after one frame when the desktop
 * system services are installed.
 */
#include "game/services/DisableIfNotAndroid.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(DisableIfNotAndroid, HidesItsEntityOnTheDesktop) {
  ServicesRig rig;
  rig.AddDesktop();
  engine::Entity& android = rig.runtime.CreateEntity("PlayGamesButton");
  android.AddComponent<DisableIfNotAndroid>();
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_FALSE(android.ActiveSelf());
}

}  // namespace
}  // namespace game
