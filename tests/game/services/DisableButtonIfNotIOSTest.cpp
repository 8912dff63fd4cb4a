/*
 * Checks that the component switches off its own entity in the first frame on the desktop, with or
 * without system services installed. The entity is still active right after it is created, and a
 * neighbour without the component stays on.
 */
#include "game/services/DisableButtonIfNotIOS.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(DisableButtonIfNotIOS, HidesItsEntityOnTheDesktop) {
  for (const bool withDesktop : {true, false}) {
    SCOPED_TRACE(withDesktop ? "system services" : "no system services");
    ServicesRig rig;
    if (withDesktop) rig.AddDesktop();
    engine::Entity& apple = rig.runtime.CreateEntity("GameCenterButton");
    apple.AddComponent<DisableButtonIfNotIOS>();
    engine::Entity& other = rig.runtime.CreateEntity("PlayButton");
    EXPECT_TRUE(apple.ActiveSelf());
    rig.runtime.Step(ServicesRig::kFrame);
    EXPECT_FALSE(apple.ActiveSelf());
    EXPECT_TRUE(other.ActiveSelf());
  }
}

}  // namespace
}  // namespace game
