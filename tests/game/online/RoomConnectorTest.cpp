/*
 * Follows a device from entering the online scene to standing in a room, or to the panel that
 * reports a failed connection. The rig steps the devices and the service together, and the tests
 * wait on session state or on objects in the scene. A service that does not answer is made by
 * keeping the port number of a rig that has already been destroyed.
 */
#include "game/online/RoomConnector.h"

#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"

#include "game/online/OfflineScene.h"
#include "game/online/OnlineRig.h"

namespace game {
namespace {

TEST(RoomConnector, TheVersionNamesTheOnlineLevelsBuildIndex) {
  OfflineScene scene;
  const int index = scene.runtime.SceneIndex(content::OnlineSceneName(content::kOnlineArena));
  ASSERT_GE(index, 0);
  // An index of 3, for example, gives the version "1.3".
  EXPECT_EQ(scene.runtime.FindFirst<RoomConnector>()->VersionString(), "1." + std::to_string(index));
}

TEST(RoomConnector, AServiceThatNeverAnswersShowsTheNoConnectionPanel) {
  std::uint16_t deadPort = 0;
  {
    OnlineRig gone;  // a port that was a room service a moment ago
    deadPort = gone.Port();
  }
  OnlineRig rig;
  OnlineDevice& device = rig.AddDevice();
  device.Session().SetEndpoint("127.0.0.1", deadPort);
  // Endpoint and timeout are set before the rig is stepped, so the attempt made while stepping
  // uses them. The short timeout lets the failure come well within the 10 s wait.
  device.Session().clientSettings.connectTimeoutSeconds = 0.3;
  ASSERT_TRUE(rig.StepUntil([&] { return device.runtime.FindByName(content::kNoConnectionTemplate) != nullptr; }, 10.0f));
  EXPECT_EQ(device.ErrorsContaining("Cause: server did not answer"), 1u);
  EXPECT_FALSE(device.Session().IsConnected());
  rig.Seconds(2.0f);
  EXPECT_EQ(device.runtime.FindWithTag("Player").size(), 0u);  // nothing retries by itself
}

TEST(RoomConnector, ALinkStillOpenFromAnEarlierVisitGoesStraightIntoARoom) {
  OnlineRig rig;
  OnlineDevice& device = rig.JoinedDevice();
  {
    engine::Runtime::Scope scope(device.runtime);
    // Leaving this way keeps the link to the service open, and loading the scene again brings up a
    // new connector that finds it open.
    device.Session().LeaveRoom(false);
    device.runtime.LoadScene(content::OnlineSceneName(content::kOnlineArena));
  }
  rig.Round();
  // Both conditions must hold before the wait, or joining would prove nothing about reusing an
  // open link.
  ASSERT_TRUE(device.Session().IsConnected());
  ASSERT_FALSE(device.Session().InRoom());
  EXPECT_TRUE(rig.StepUntil([&] { return device.Own() != nullptr; }, 10.0f));
}

TEST(RoomConnector, TheSceneSaysWhatItWaitsForUntilTheRoomIsJoinedOrTheAttemptFails) {
  std::uint16_t deadPort = 0;
  {
    OnlineRig gone;
    deadPort = gone.Port();
  }
  OnlineRig rig;
  OnlineDevice& joining = rig.AddDevice();
  OnlineDevice& failing = rig.AddDevice();
  failing.Session().SetEndpoint("127.0.0.1", deadPort);
  failing.Session().clientSettings.connectTimeoutSeconds = 0.3;
  const auto text = [](OnlineDevice& d) { return d.runtime.FindFirst<RoomConnector>()->progressText->text; };
  rig.Round();
  EXPECT_EQ(text(joining), "Connecting to the room service ...");
  EXPECT_EQ(text(failing), "Connecting to the room service ...");

  ASSERT_TRUE(rig.StepUntil([&] { return joining.Session().InRoom(); }, 10.0f));
  // The text is read one round after the session reports the room, which gives the scene time to
  // react.
  rig.Round();
  EXPECT_EQ(text(joining), "");
  ASSERT_TRUE(rig.StepUntil([&] { return failing.runtime.FindByName(content::kNoConnectionTemplate) != nullptr; }, 10.0f));
  EXPECT_EQ(text(failing), "");
  // The way out of the room says nothing either.
  ASSERT_TRUE(rig.StepUntil([&] { return joining.Own() != nullptr; }, 5.0f));
  {
    engine::Runtime::Scope scope(joining.runtime);
    joining.Session().LeaveRoom(false);
  }
  rig.Round();
  EXPECT_EQ(text(joining), "");
}

}  // namespace
}  // namespace game
