#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
class Image;
class TextLabel;
}  // namespace engine

namespace game {

// One row of the results panel: a seat's place, its catch score, its picture
// in the seat colour, and a row of small icons, one per seat it caught, in
// the colour of the seat caught.
class StatisticsPlayerData_UI : public engine::Component {
 public:
  std::string miniPlayerTemplate;           // the catch icon, an entity with an image
  engine::Ref<engine::TextLabel> placeText;  // set in the scene; not owned
  engine::Ref<engine::TextLabel> scoreText;
  engine::Ref<engine::Image> playerImage;
  engine::Ref<engine::Entity> killsPanel;    // the layout row the icons go into
  int myID = 0;                              // the seat this row shows

  // The row shows this seat: its score and picture take the seat colour
  // (white for bots).
  void SetMyColor(int playerID);
  // Seats that are not in the match have no row.
  void HidePlayer();
  void SetScore(int score);
  // "3." in the colour of the row's seat.
  void SetPlaceText(int place);
  // Adds one icon at the end of the row, in the caught seat's colour (white
  // for a bot); a negative id keeps the template's own colour.
  void SpawnVictimInKillsPanel(int victimID);
};

}  // namespace game
