/*
 * Checks that the store page address is ready after the first frame, and that ShowWebsite opens
 * it, logs it and stores AppAlreadyRated as 1.
 */
#include "game/services/ShowStoreWebsite.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(ShowStoreWebsite, OpensTheGamesStorePageAndRecordsIt) {
  ServicesRig rig;
  rig.AddDesktop();
  ShowStoreWebsite& store = rig.runtime.CreateEntity("StoreButton").AddComponent<ShowStoreWebsite>();
  rig.runtime.Step(ServicesRig::kFrame);
  const std::string page = "https://store.example/store/apps/details?id=com.brambleroot.gravitag";
  // The address is the store page prefix followed directly by the application ID, both from the
  // desktop settings.
  EXPECT_EQ(store.storeURL, page);
  EXPECT_FALSE(rig.runtime.preferences().HasKey("AppAlreadyRated"));
  store.ShowWebsite();
  EXPECT_EQ(rig.runtime.preferences().GetInt("AppAlreadyRated", 0), 1);
  EXPECT_EQ(rig.OpenedUrls(), std::vector<std::string>{page});
  EXPECT_EQ(rig.runtime.log().CountCaptured("Rate App: " + page), 1u);
}

}  // namespace
}  // namespace game
