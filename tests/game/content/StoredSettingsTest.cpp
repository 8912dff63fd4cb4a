/*
 * Checks how saved menu choices are copied from a preference store into the match settings. An
 * empty store must change nothing, good values must replace the defaults, and bad ones must be
 * logged and then corrected or ignored. The store is read and not written, so a bad value stays in
 * it.
 */
#include "game/content/StoredSettings.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "game/match/PlayerCountManager.h"

namespace game::content {
namespace {

TEST(StoredSettings, AnEmptyStoreKeepsTheRegistrysDefaults) {
  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  PlayerCountManager& settings = rt.CreateEntity("settings").AddComponent<PlayerCountManager>();
  // Kept in memory, so the test does not touch preferences saved on the machine.
  engine::MemoryPreferenceStore store;
  ApplyStoredSettings(store, settings, rt.log());
  EXPECT_EQ(settings.playerCount, 4);
  EXPECT_TRUE(settings.botEnabled);
  EXPECT_EQ(settings.minPlayersBotFillCount, 10);
  EXPECT_EQ(settings.selectedPlayMode, PlayModeSelection::Countdown);
  EXPECT_FLOAT_EQ(settings.timeForGame, 60.0f);
  EXPECT_FALSE(settings.isTeamGame);
}

TEST(StoredSettings, SavedChoicesReplaceTheDefaultsAndBadOnesAreRefused) {
  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  rt.log().StartCapture();
  PlayerCountManager& settings = rt.CreateEntity("settings").AddComponent<PlayerCountManager>();
  engine::MemoryPreferenceStore store;
  store.SetInt("PlayerCount", 7);
  store.SetInt("BotsEnabled", 0);
  store.SetInt("BotCount", 3);
  store.SetString("PlayModeCL", "Lives");
  // The timer is stored as an index into MatchLengthsSeconds(), not in seconds: 3 means its fourth
  // entry.
  store.SetInt("GameTimer", 3);
  store.SetInt("PlayerLivesMax", 5);
  store.SetInt("TeamMode", 1);
  store.SetInt("ShieldAllowed", 0);
  store.SetInt("CrystalsAllowed", 0);
  ApplyStoredSettings(store, settings, rt.log());
  EXPECT_EQ(settings.playerCount, 7);
  EXPECT_FALSE(settings.botEnabled);
  EXPECT_EQ(settings.minPlayersBotFillCount, 3);
  EXPECT_EQ(settings.selectedPlayMode, PlayModeSelection::Lives);
  EXPECT_FLOAT_EQ(settings.timeForGame, MatchLengthsSeconds()[3]);
  EXPECT_EQ(settings.playerLives, 5);
  EXPECT_TRUE(settings.isTeamGame);
  EXPECT_FALSE(settings.allowShields);
  EXPECT_FALSE(settings.allCrystals);
  // No errors so far. The count of 4 further down relies on this, because both calls write to the
  // same captured log.
  EXPECT_TRUE(rt.log().CapturedTexts(engine::LogLevel::Error).empty());

  // What the menu cannot offer gives the nearest it can, as the menu would.
  engine::MemoryPreferenceStore bad;
  // Four bad entries, four errors. A count of 40 is cut to 10, the unknown mode is ignored, index
  // -1 becomes 0, and TeamMode is ignored because it is stored as a float where an integer is
  // read.
  bad.SetInt("PlayerCount", 40);
  bad.SetString("PlayModeCL", "Sudden death");
  bad.SetInt("GameTimer", -1);
  bad.SetFloat("TeamMode", 1.0f);
  // Puts back values that the first call changed. The mode is set to Lives, not the default
  // Countdown, so that keeping the current mode can be told from falling back to the default.
  settings.playerCount = 4;
  settings.selectedPlayMode = PlayModeSelection::Lives;
  settings.timeForGame = 60.0f;
  settings.isTeamGame = false;
  ApplyStoredSettings(bad, settings, rt.log());
  EXPECT_EQ(settings.playerCount, 10);
  EXPECT_EQ(settings.selectedPlayMode, PlayModeSelection::Lives) << "an unknown mode keeps the registry's";
  EXPECT_FLOAT_EQ(settings.timeForGame, MatchLengthsSeconds()[0]);
  EXPECT_FALSE(settings.isTeamGame);
  EXPECT_EQ(rt.log().CapturedTexts(engine::LogLevel::Error).size(), 4u);
  EXPECT_EQ(bad.GetInt("PlayerCount", 0), 40) << "the store is left as it is";
}

}  // namespace
}  // namespace game::content
