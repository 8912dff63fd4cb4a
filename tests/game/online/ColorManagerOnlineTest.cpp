/*
 * Checks the bounds of the online colour table, and that adding a second manager destroys that
 * manager's entity and leaves the first as the instance.
 */
#include "game/online/ColorManagerOnline.h"

#include <gtest/gtest.h>

#include "game/online/OfflineScene.h"

namespace game {
namespace {

TEST(ColorManagerOnline, SeatsOutsideTheTableAreWhiteAndASecondManagerGoesAway) {
  OfflineScene scene;
  const ColorManagerOnline& colors = *ColorManagerOnline::instance;
  ASSERT_EQ(colors.playerColors.size(), 10u);
  EXPECT_EQ(colors.GetPlayerColor(3), colors.playerColors[3]);
  // This seat's colour must not be white, or a real lookup would look like the fallback tested
  // below.
  EXPECT_NE(colors.GetPlayerColor(3), engine::Color::White());
  for (const int seat : {-1, -7, 10, 1 << 20}) EXPECT_EQ(colors.GetPlayerColor(seat), engine::Color::White()) << seat;

  engine::Entity& second = scene.runtime.CreateEntity("another");
  second.AddComponent<ColorManagerOnline>();
  EXPECT_FALSE(second.IsAlive());
  EXPECT_EQ(ColorManagerOnline::instance.get(), &colors);
}

}  // namespace
}  // namespace game
