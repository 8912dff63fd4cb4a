/*
 * Checks the event that AnalyticsGameStart sends when a level begins, by reading back the file the
 * rig's analytics service writes. The component takes its values from the active scene, a
 * PlayerCountManager found in it and two mixer volumes. Nothing is recorded until a frame runs, so
 * each test sets up the scene, adds the component and then steps once.
 */
#include "game/services/AnalyticsGameStart.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "game/match/PlayerCountManager.h"
#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(AnalyticsGameStart, ReportsTheLevelTheSettingsAndBothMixerVolumesBeforeItsFirstFrame) {
  ServicesRig rig;
  rig.AddAnalytics();
  rig.runtime.LoadSceneNow("Level");
  engine::AudioMixer& mixer = rig.runtime.audio().mixer();
  mixer.AddGroup("Music", "MusicVolume", -6.5f);
  mixer.AddGroup("Effects", "EffectsVolume", -90.0f);
  PlayerCountManager& settings = rig.runtime.CreateEntity("settings").AddComponent<PlayerCountManager>();
  // With the saved options not loaded, the event has to carry the 3 players, bots off and fill
  // count of 6 set here.
  settings.loadSavedOptionsOnStart = false;
  settings.playerCount = 3;
  settings.botEnabled = false;
  settings.minPlayersBotFillCount = 6;
  rig.runtime.CreateEntity("analytics").AddComponent<AnalyticsGameStart>();
  EXPECT_TRUE(rig.Events().empty());
  rig.runtime.Step(ServicesRig::kFrame);
  const std::vector<services::AnalyticsRecord> events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "GameStarted");
  // The comparison covers order and type as well as values. BotCount reports the fill count of 6
  // even with bots off, and the mixer's EffectsVolume goes out under the key SoundVolume.
  EXPECT_EQ(events[0].values, (services::AnalyticsValues{{"LevelName", std::string("Level")},
                                                        {"PlayerCount", 3},
                                                        {"BotsAllowed", false},
                                                        {"BotCount", 6},
                                                        {"MusicVolume", -6.5f},
                                                        {"SoundVolume", -90.0f}}));
}

TEST(AnalyticsGameStart, MissingMixerVolumesReadZeroAndNoSettingsSendNothing) {
  ServicesRig rig;
  rig.AddAnalytics();
  rig.runtime.CreateEntity("analytics").AddComponent<AnalyticsGameStart>();
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_TRUE(rig.Events().empty());

  rig.runtime.CreateEntity("settings").AddComponent<PlayerCountManager>().loadSavedOptionsOnStart = false;
  // A new component is needed because the first had its start without settings. The single event
  // below also shows that the first one does not catch up later.
  rig.runtime.CreateEntity("analytics").AddComponent<AnalyticsGameStart>();
  rig.runtime.Step(ServicesRig::kFrame);
  const std::vector<services::AnalyticsRecord> events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].values[4], (services::AnalyticsField{"MusicVolume", 0.0f}));
  EXPECT_EQ(events[0].values[5], (services::AnalyticsField{"SoundVolume", 0.0f}));
}

}  // namespace
}  // namespace game
