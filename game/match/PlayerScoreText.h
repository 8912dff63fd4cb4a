#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {
class TextLabel;
}  // namespace engine

namespace game {

class StatisticsManager;

// One seat's label in the match overlay: the seat's score in countdown mode,
// its remaining lives in lives mode, in the seat's colour. It draws through
// the text label on its entity and stays hidden until a character takes the
// seat.
class PlayerScoreText : public engine::Component {
 public:
  int playerID = 0;
  // Showing, and following score changes.
  bool isEnabled = true;

  void EnableText();
  void DeactivateText();
  // Refreshes this label's own seat; a label whose seat has no entry in the
  // match controller's lives table keeps its text.
  void UpdateScore();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::TextLabel* Label();

  engine::Ref<engine::TextLabel> label_;  // the label on this entity; not owned
  // The registry whose notification this label listens to; may be empty
  // once it is gone, and then there is nothing to unsubscribe from.
  engine::Ref<StatisticsManager> subscribedTo_;
  engine::Event<>::Subscription scoreSubscription_ = 0;
};

}  // namespace game
