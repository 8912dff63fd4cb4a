/*
 * Checks how RemoteOnlineModeActive opens or closes a set of animated entities from the remote key
 * OnlineModeActive or from its own default. Settings that arrive are applied at once, and the
 * state is applied again one second after the start. The tests read the result from the isOpen
 * flag of the animators and step time in 0.02 s frames to tell the two moments apart.
 */
#include "game/services/RemoteOnlineModeActive.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/animation/Animator.h"
#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

// Two animated entities under one switch, so that a test notices when just one of them is changed.
// The switch gets its fields before any frame has run; the caller has to run frames to see an
// effect.
struct OnlineSwitch {
  OnlineSwitch(ServicesRig& rig, bool enabledWhenActive, bool defaultActive) {
    for (const char* name : {"OnlineButton", "OnlineBadge"}) {
      engine::Entity& e = rig.runtime.CreateEntity(name);
      animators.push_back(&e.AddComponent<engine::Animator>());
      animators.back()->AddState("Closed");
      objects.emplace_back(&e);
    }
    remoteSwitch = &rig.runtime.CreateEntity("RemoteOnlineModeActive").AddComponent<RemoteOnlineModeActive>();
    remoteSwitch->isEnabledWhenOnlineModeActive = enabledWhenActive;
    remoteSwitch->defaultOnlineModeActive = defaultActive;
    remoteSwitch->objectsToEnableOrDisable = objects;
  }
  // Whether both entities are open, or nullopt while they disagree.
  std::optional<bool> Open() const {
    const bool first = animators[0]->GetBool("isOpen");
    // An empty optional equals neither true nor false, so a half-applied switch fails whichever
    // state a test expects.
    return first == animators[1]->GetBool("isOpen") ? std::optional<bool>(first) : std::nullopt;
  }

  std::vector<engine::Animator*> animators;
  std::vector<engine::Ref<engine::Entity>> objects;
  RemoteOnlineModeActive* remoteSwitch = nullptr;
};

TEST(RemoteOnlineModeActive, OpensTheOnlineEntriesByTheRemoteSettingOrElseByTheDefault) {
  struct Case {
    const char* name;
    bool enabledWhenActive;
    bool defaultActive;
    std::optional<std::string> remote;  // the remote document; nullopt: no remote settings
    bool open;
    std::vector<std::string> info;
  };
  const std::vector<std::string> gotTrue{"***** GOT NEW REMOTE SETTINGS ******", "OnlineModeActive: True"};
  const std::vector<std::string> gotFalse{"***** GOT NEW REMOTE SETTINGS ******", "OnlineModeActive: False"};
  // The entities open when the mode in effect equals enabledWhenActive. In the third row the
  // remote value is false and enabledWhenActive is false, so they open. A missing key or a value
  // that is not a bool leaves the default as the mode.
  const Case cases[] = {
      {"remote on", true, false, R"({"OnlineModeActive": true})", true, gotTrue},
      {"remote off", true, true, R"({"OnlineModeActive": false})", false, gotFalse},
      {"remote off opens the others", false, true, R"({"OnlineModeActive": false})", true, gotFalse},
      {"key missing keeps the default", true, true, R"({"Other": 1})", true, gotTrue},
      {"not a bool keeps the default", true, false, R"({"OnlineModeActive": "yes"})", false, gotFalse},
      {"no remote settings", true, true, std::nullopt, true, {}},
      {"no remote settings, default off", true, false, std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesRig rig;
    if (c.remote) rig.AddRemoteSettings(*c.remote);
    OnlineSwitch online(rig, c.enabledWhenActive, c.defaultActive);
    rig.Run(0.1f);
    // Without remote settings nothing arrives to act on early, so the default is checked only
    // after the full second.
    if (c.remote) {
      EXPECT_EQ(online.Open(), c.open);  // at once
    }
    rig.Run(1.0f);
    EXPECT_EQ(online.Open(), c.open);
    // Works the expected mode back from the table: open equal to enabledWhenActive means active.
    // In the third row open is true and enabledWhenActive is false, so the mode must be false.
    EXPECT_EQ(online.remoteSwitch->onlineModeActive, c.remote ? c.open == c.enabledWhenActive : c.defaultActive);
    // The two lines are expected once although the state is applied twice, and they also appear
    // when the document lacks a usable value. Without remote settings nothing is logged.
    EXPECT_EQ(rig.Lines(engine::LogLevel::Info), c.info);
  }
}

TEST(RemoteOnlineModeActive, AnUpdateAtHalfASecondActsAtOnceAndTheFirstSecondAppliesItAgain) {
  ServicesRig rig;
  // The settings are not there at the first read and arrive with the read
  // half a second later.
  rig.AddRemoteSettings("", 0.5f);
  OnlineSwitch online(rig, true, false);
  rig.Run(0.4f);
  EXPECT_EQ(online.Open(), false);  // the controllers' own start
  // Written after 20 frames, 0.4 s, so the file is in place for the second read.
  testing_support::WriteBytes(rig.dir / "remote.json", R"({"OnlineModeActive": true})");
  rig.Run(0.1f);
  EXPECT_EQ(online.Open(), false);
  // Three more frames bring the time to 0.56 s, just past the second read.
  rig.Run(0.06f);
  EXPECT_EQ(online.Open(), true);
  // Closing both by hand makes the later application visible. They stay closed at 0.96 s and are
  // open again at 1.06 s.
  online.animators[0]->SetBool("isOpen", false);
  online.animators[1]->SetBool("isOpen", false);
  rig.Run(0.4f);
  EXPECT_EQ(online.Open(), false);
  rig.Run(0.1f);  // a second after the start
  EXPECT_EQ(online.Open(), true);
}

TEST(RemoteOnlineModeActive, ALaterMenuLearnsTheSettingsThatArrivedBefore) {
  ServicesRig rig;
  rig.AddRemoteSettings(R"({"OnlineModeActive": true})");
  rig.Run(3.0f);
  rig.runtime.LoadSceneNow("Level");
  // This switch is created after the settings were read, in another scene. The read count of 1
  // shows that it gets the values already held and causes no second read.
  OnlineSwitch again(rig, true, false);
  rig.Run(0.1f);
  EXPECT_EQ(again.Open(), true);
  EXPECT_EQ(rig.remote->ReadCount(), 1);
}

}  // namespace
}  // namespace game
