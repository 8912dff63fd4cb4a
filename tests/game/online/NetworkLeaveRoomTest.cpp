#include "game/online/NetworkLeaveRoom.h"

#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/online/OnlineRig.h"

namespace game {
namespace {

TEST(NetworkLeaveRoom, ALostConnectionShowsWhyAndItsButtonLeadsBackToTheMenu) {
  OnlineRig rig;
  OnlineDevice& device = rig.JoinedDevice();
  PlayerMovementOnline* own = device.Own();
  rig.Service().Stop();
  const NetworkLeaveRoom& leave = *device.runtime.FindFirst<NetworkLeaveRoom>();
  ASSERT_TRUE(rig.StepUntil([&] { return leave.messagePanel->ActiveSelf(); }, 5.0f));
  EXPECT_EQ(leave.messageText->text, "Connection lost (server shutdown).");
  // The field goes on moving behind the message.
  const engine::Vec3 at = own->transform().Position();
  rig.Seconds(0.5f);
  EXPECT_GT(engine::Distance(own->transform().Position(), at), 0.1f);

  engine::Button* back = leave.messagePanel->GetComponentInChildren<engine::Button>();
  ASSERT_NE(back, nullptr);
  {
    engine::Runtime::Scope scope(device.runtime);
    EXPECT_TRUE(back->Press());
  }
  rig.Round();
  EXPECT_EQ(device.runtime.ActiveSceneName(), content::kMenuScene);
}

}  // namespace
}  // namespace game
