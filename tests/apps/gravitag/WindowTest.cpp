// The game in a real window on a virtual display: an autoplayed match is
// photographed by the game itself and the picture is checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/content/Content.h"
#include "tests/apps/gravitag/Picture.h"

namespace {

using apps_test::CountNear;
using apps_test::Load;
using apps_test::OnPath;
using apps_test::Picture;

TEST(GameWindow, AnAutoplayedMatchShowsTheArenaAndEverySeatColourInPlay) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run was not found: install the xvfb package to run the game in a virtual display";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gravitag-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path shot = dir / "shot.png";
  // An empty preference file: the registry's defaults, four human seats and six bots.
  // In a sanitizer build the game is an instrumented program too; what the
  // display and font libraries keep until exit is theirs, not a leak of ours.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '") + GRAVITAG_PROGRAM +
                              "' --arena hall --autoplay --seed 7 --size 1280x720 --prefs '" + (dir / "prefs.json").string() +
                              "' --screenshot '" + shot.string() + "' --after 3.5 --quit-after 60 > '" + (dir / "out.txt").string() +
                              "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Picture p = Load(shot);
  ASSERT_EQ(p.w, 1280);
  ASSERT_EQ(p.h, 720);

  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3 * 7) colours.insert(p.rgb[i] << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
  EXPECT_GT(colours.size(), 100u) << "a blank or nearly blank window";

  // Between the seat rows lies the arena: the characters of the four human
  // seats are there in their colours, and the white bots. The picture is
  // taken soon after the start, before a caught seat could be between two
  // characters.
  const int top = p.h / 5;
  const int bottom = p.h - p.h / 6;
  const std::vector<engine::Color> seats = game::content::SeatColors();
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_GE(CountNear(p, seats[static_cast<size_t>(seat)], top, bottom), 30) << "seat " << seat + 1 << " is not in the arena";
    // The seat's button: its colour at 80 % over the dark background.
    const engine::Color c = seats[static_cast<size_t>(seat)];
    const engine::Color under{0.075f, 0.08f, 0.125f, 1.0f};
    const engine::Color button{0.8f * c.r + 0.2f * under.r, 0.8f * c.g + 0.2f * under.g, 0.8f * c.b + 0.2f * under.b, 1.0f};
    // (A press lights it for a moment, so only part of it need match.)
    EXPECT_GE(CountNear(p, button, 0, top), 300) << "seat " << seat + 1 << " has no button";
  }
  EXPECT_GE(CountNear(p, engine::Color::White(), top, bottom), 200) << "no bots";
  std::filesystem::remove_all(dir);
}

}  // namespace
