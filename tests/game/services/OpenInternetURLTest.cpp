/*
 * Checks that ShowWebsite hands its address to the system's URL handler, and that without system
 * services it logs an error naming the address instead.
 */
#include "game/services/OpenInternetURL.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(OpenInternetURL, HandsItsAddressToTheSystemAndSaysSoWhenThereIsNone) {
  ServicesRig bare;
  OpenInternetURL& lost = bare.runtime.CreateEntity("Link").AddComponent<OpenInternetURL>();
  lost.ShowWebsite("https://brambleroot.example/gravitag");
  EXPECT_EQ(bare.Lines(engine::LogLevel::Error),
            std::vector<std::string>{"open url: the game has no system services to open https://brambleroot.example/gravitag"});

  ServicesRig rig;
  rig.AddDesktop();
  OpenInternetURL& link = rig.runtime.CreateEntity("Link").AddComponent<OpenInternetURL>();
  // The question mark and ampersand have to reach the handler unchanged, with the whole address as
  // one argument.
  link.ShowWebsite("https://brambleroot.example/gravitag?from=menu&lang=de");
  EXPECT_EQ(rig.OpenedUrls(), std::vector<std::string>{"https://brambleroot.example/gravitag?from=menu&lang=de"});
}

}  // namespace
}  // namespace game
