#include "game/online/NetworkPositionPrediction.h"

#include <gtest/gtest.h>

#include "game/online/OfflineScene.h"
#include "game/online/OnlineRig.h"

namespace game {
namespace {

TEST(NetworkPositionPrediction, DriftIsCorrectedAtOnceWhenLargeSometimesWhenSmallAndNeverWhenTiny) {
  struct Case {
    float driftUnits;
    int minSnaps;
    int maxSnaps;
  };
  // Out of 200 broadcasts.
  const Case cases[] = {{0.2f, 0, 0}, {1.0f, 8, 40}, {2.5f, 200, 200}};
  for (const Case& c : cases) {
    OfflineScene scene;
    PlayerMovementOnline& character = scene.Character(0, {0.0f, 6.0f});
    scene.Frames(1);
    auto* prediction = character.entity().GetComponent<NetworkPositionPrediction>();
    const engine::Vec3 master{0.0f, 6.0f, 0.0f};
    int snaps = 0;
    for (int i = 0; i < 200; ++i) {
      character.transform().SetPosition(master + engine::Vec3{c.driftUnits, 0.0f, 0.0f});
      prediction->UpdatePositionRoationScale(master, engine::Quat::FromZDegrees(0.0f), {1.0f, -1.0f, 1.0f});
      snaps += engine::Distance(character.transform().Position(), master) < 1e-4f ? 1 : 0;
      // The scale is always taken; the rotation never is.
      EXPECT_EQ(character.transform().localScale.y, -1.0f);
    }
    EXPECT_GE(snaps, c.minSnaps) << c.driftUnits;
    EXPECT_LE(snaps, c.maxSnaps) << c.driftUnits;
  }
}

TEST(NetworkPositionPrediction, TheMasterBroadcastsOnTwoFramesOutOfThreeWhenFramesAreLong) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  RawMember& watcher = rig.AddMember();
  rig.Seconds(0.5f);
  const net::ViewId own = a.Own()->View()->viewId;
  watcher.calls.clear();
  for (int frame = 0; frame < 30; ++frame) {
    a.runtime.Step(0.2f);
    watcher.client.Service();
  }
  // What is on its way arrives while the rig plays on for a moment.
  rig.Seconds(0.2f);
  size_t sent = 0;
  for (const RawMember::Call& call : watcher.calls) {
    sent += call.viewId == own && call.name == "UpdatePositionRoationScale" ? 1 : 0;
  }
  EXPECT_GE(sent, 20u);
  EXPECT_LE(sent, 23u);  // the rig's own frames after the long ones add a few
}

}  // namespace
}  // namespace game
