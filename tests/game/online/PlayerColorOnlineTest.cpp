/*
 * Checks how characters get their colour, with two offline scenes standing for two devices. Each
 * scene runs one frame before the colours are read. A character with a seat takes the colour
 * manager's colour, one with a negative id and no bot flag stays white, and a bot gets a light
 * random colour.
 */
#include "game/online/PlayerColorOnline.h"

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "game/online/ColorManagerOnline.h"
#include "game/online/OfflineScene.h"

namespace game {
namespace {

TEST(PlayerColorOnline, HumansTakeTheirSeatColourAndBotsALightColourOfTheirOwnOnEachDevice) {
  OfflineScene one;
  OfflineScene two;
  // Seeding the second scene on its own keeps its random draws apart from the first, which the
  // comparison of the two bots at the end depends on.
  two.runtime.random().Seed(78);
  PlayerMovementOnline& human = one.Character(4);
  PlayerMovementOnline& stranger = one.Character(-2);  // a human template with no seat in the table
  PlayerMovementOnline& botHere = one.Character(-1, {5.0f, 5.0f}, true);
  PlayerMovementOnline& botThere = two.Character(-1, {5.0f, 5.0f}, true);
  one.Frames(1);
  two.Frames(1);

  const auto colorOf = [](PlayerMovementOnline& c) { return c.entity().GetComponent<PlayerColorOnline>()->myColor; };
  {
    // Two runtimes are alive, so the scope selects the one whose colour manager the static
    // instance refers to.
    engine::Runtime::Scope scope(one.runtime);
    EXPECT_EQ(colorOf(human), ColorManagerOnline::instance->GetPlayerColor(4));
  }
  EXPECT_EQ(human.entity().GetComponent<PlayerColorOnline>()->renderersToChange.front()->color, colorOf(human));
  EXPECT_EQ(colorOf(stranger), engine::Color::White());
  for (PlayerMovementOnline* bot : {&botHere, &botThere}) {
    const engine::Color c = colorOf(*bot);
    for (const float channel : {c.r, c.g, c.b}) {
      EXPECT_GE(channel, 0.5f);
      EXPECT_LE(channel, 1.0f);
    }
    EXPECT_EQ(c.a, 1.0f);
  }
  EXPECT_NE(colorOf(botHere), colorOf(botThere));

  // Painted over, the colour comes back when a player enters.
  human.entity().GetComponent<PlayerColorOnline>()->renderersToChange.front()->color = engine::Color::White();
  // The 5 differs from this character's own id 4, so the repaint does not depend on the newcomer
  // being this player.
  human.entity().GetComponent<PlayerColorOnline>()->OnPlayerEnteredRoom(5);
  EXPECT_EQ(human.entity().GetComponent<PlayerColorOnline>()->renderersToChange.front()->color, colorOf(human));
}

}  // namespace
}  // namespace game
