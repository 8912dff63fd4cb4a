#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/RuntimeInstance.h"
#include "game/match/StatisticsPlayerIDAndRank.h"

namespace game {

class StatisticsPlayerData_UI;
class TeamColorText;

// The results panel of a level. When the match has ended and the panel has
// been opened, it fills its rows in ranking order (place, score, seat
// colour), then adds the catch icons one at a time in the order the catches
// happened, each in its catcher's row, and in a team match shows the two
// team scores last. All its waits are in real time, so a frozen game does
// not hold it up.
class StatisticsPanel : public engine::Component {
 public:
  // The panel of the current level; set before its first frame.
  static inline engine::RuntimeInstance<StatisticsPanel> Instance;

  // The rows from top to bottom, one per seat (at most the ten of a ranking).
  std::vector<engine::Ref<StatisticsPlayerData_UI>> playerDatas;
  engine::Ref<TeamColorText> teamScore1Text;  // team 0
  engine::Ref<TeamColorText> teamScore2Text;  // team 1
  // The ranking shown, taken when the filling starts.
  std::vector<StatisticsPlayerIDAndRank> rankList;

  // Starts FillKilledPlayerPanelsEnumerator.
  void FillKilledPlayerPanels();
  engine::Routine FillKilledPlayerPanelsEnumerator();

  void Start() override;

 private:
  void FillPlacesAndScores(const std::vector<int>& playerScores, bool countdown);
};

}  // namespace game
