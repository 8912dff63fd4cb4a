/*
 * Drives whole games on a loopback rig through the ways out of a room: a connection that drops,
 * the leave button, and the back key, both in a match and while still connecting. The tests step
 * the rig until a scene or session reports the change, then check what is left on that device and
 * on the others. Button presses run inside a Runtime::Scope so that they act on the right device's
 * runtime, while the back key is queued as input and takes effect when that device is next
 * stepped.
 */
#include "game/online/NetworkLeaveRoom.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/online/OnlineRig.h"

namespace game {
namespace {

TEST(NetworkLeaveRoom, ALostConnectionShowsWhyAndItsButtonLeadsBackToTheMenu) {
  OnlineRig rig;
  OnlineDevice& device = rig.JoinedDevice();
  PlayerMovementOnline* own = device.Own();
  // This stops the room service itself. The rig's destructor calls Stop again, so a second Stop
  // must be harmless.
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

// The two ways a player leaves in the middle of a match.
void LeaveByButton(OnlineDevice& device) {
  engine::Runtime::Scope scope(device.runtime);
  ASSERT_TRUE(device.runtime.FindByName("LeaveButton")->GetComponent<engine::Button>()->Press());
}
void LeaveByBackKey(OnlineDevice& device) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::KeyDown;
  e.key = engine::Key::Escape;
  device.runtime.input().Push(e);
}

TEST(NetworkLeaveRoom, TheMenuButtonOrTheBackKeyLeavesTheRoomAtAnyMomentAndTheOthersSeeTheCharacterGo) {
  for (auto leave : {LeaveByButton, LeaveByBackKey}) {
    OnlineRig rig;
    OnlineDevice& master = rig.JoinedDevice();
    OnlineDevice& leaver = rig.JoinedDevice();
    const net::ViewId view = leaver.Own()->View()->viewId;
    // The master has to see the character first, or the later wait for it to vanish would succeed
    // at once and prove nothing.
    ASSERT_TRUE(rig.StepUntil([&] { return master.ByView(view) != nullptr; }, 5.0f));
    const size_t bots = master.Bots().size();
    ASSERT_GE(bots, 8u);

    leave(leaver);
    ASSERT_TRUE(rig.StepUntil([&] { return leaver.runtime.ActiveSceneName() == content::kMenuScene; }, 5.0f));
    EXPECT_FALSE(leaver.Session().IsConnected());
    EXPECT_FALSE(leaver.runtime.QuitRequested());
    ASSERT_TRUE(rig.StepUntil([&] { return master.ByView(view) == nullptr; }, 5.0f));
    EXPECT_GE(master.Bots().size(), 8u);  // the room's bots stay
    EXPECT_EQ(master.ErrorsContaining(""), 0u);
  }
}

TEST(NetworkLeaveRoom, TheBackKeyWhileConnectingGoesBackAndLeavesNoConnectionBehind) {
  OnlineRig rig;
  OnlineDevice& device = rig.AddDevice();
  rig.Round();
  // One round starts the attempt without finishing it, which is the state the back key has to
  // interrupt.
  ASSERT_TRUE(device.Session().IsConnecting());
  LeaveByBackKey(device);
  rig.Round();
  rig.Round();
  EXPECT_EQ(device.runtime.ActiveSceneName(), content::kMenuScene);
  EXPECT_FALSE(device.Session().IsConnecting());
  // This leaves time for an abandoned attempt to complete after all, which the last check would
  // catch.
  rig.Seconds(1.0f);
  EXPECT_FALSE(device.Session().IsConnected());
}

}  // namespace
}  // namespace game
