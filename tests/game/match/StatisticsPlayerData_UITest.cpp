/*
 * Checks one row of the results panel by itself: it takes a seat, shows that seat's score and
 * place in the seat's colour, and collects an icon for each caught seat. The row and its parts are
 * loose entities wired up by hand, and the calls are made directly, with no frames stepped.
 */
#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "engine/ui/Image.h"
#include "game/match/StatisticsPlayerData_UI.h"
#include "tests/game/MatchTestScene.h"

namespace game {
namespace {

const engine::Color kTemplateColor{0.3f, 0.3f, 0.3f, 1.0f};

TEST(StatisticsPlayerData_UI, ARowShowsItsSeatAndAddsIconsInTheCaughtSeatsColour) {
  MatchTestScene scene(3);  // seats 0 to 2 human, the rest bots
  engine::Runtime& rt = scene.runtime;
  rt.RegisterTemplate("Mini", [](engine::Runtime& r) -> engine::Entity& {
    engine::Entity& icon = r.CreateEntity("Mini");
    icon.transform().localPosition = {4.0f, 0.0f, 0.0f};
    icon.AddComponent<engine::Image>().color = kTemplateColor;
    return icon;
  });
  engine::Entity& e = rt.CreateEntity("Row");
  auto& row = e.AddComponent<StatisticsPlayerData_UI>();
  row.miniPlayerTemplate = "Mini";
  row.placeText = rt.CreateEntity("Place").AddComponent<engine::TextLabel>();
  row.scoreText = rt.CreateEntity("Score").AddComponent<engine::TextLabel>();
  row.playerImage = rt.CreateEntity("Picture").AddComponent<engine::Image>();
  // The call must leave nothing behind; the count of three icons further down would show a fourth.
  row.SpawnVictimInKillsPanel(1);  // no kills row yet: nothing
  engine::Entity& kills = rt.CreateEntity("Kills");
  // Set well away from the origin, so an icon that kept its world position instead of its local
  // one would fail the placement check.
  kills.transform().localPosition = {100.0f, 50.0f, 0.0f};
  row.killsPanel = kills;

  row.SetMyColor(2);
  row.SetScore(12);
  row.SetPlaceText(3);
  EXPECT_EQ(row.myID, 2);
  EXPECT_EQ(row.scoreText->text, "12");
  EXPECT_EQ(row.placeText->text, "3.");
  for (engine::Color c : {row.scoreText->color, row.placeText->color, row.playerImage->color}) {
    EXPECT_EQ(c, MatchTestScene::SeatColor(2));
  }
  // Seat 7 lies past the three humans, so it counts as a bot and the row changes from seat 2's
  // colour to white.
  row.SetMyColor(7);
  row.SetPlaceText(1);
  EXPECT_EQ(row.placeText->color, engine::Color::White()) << "a bot's row is white";

  struct Icon {
    int victimID;
    engine::Color color;
  };
  // A human victim gives the seat's colour and a bot gives white, while -1 is no seat and leaves
  // the template's own colour.
  const Icon icons[] = {{1, MatchTestScene::SeatColor(1)}, {5, engine::Color::White()}, {-1, kTemplateColor}};
  for (const Icon& icon : icons) row.SpawnVictimInKillsPanel(icon.victimID);
  const auto& children = kills.transform().Children();
  ASSERT_EQ(children.size(), 3u);
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(children[i]->GetComponent<engine::Image>()->color, icons[i].color) << "icon " << i;
    EXPECT_EQ(children[i]->transform().localPosition, (engine::Vec3{4.0f, 0.0f, 0.0f}))
        << "the template's placement, inside the row";
  }

  row.HidePlayer();
  EXPECT_FALSE(e.ActiveSelf());
}

}  // namespace
}  // namespace game
