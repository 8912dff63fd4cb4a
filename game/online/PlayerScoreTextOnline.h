#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class TextLabel;
}

namespace game {

// One seat's label in the online overlay: its score and, in brackets, its
// lives ("12(3)"), in the seat's colour. Hidden until a character takes the
// seat; empty while the seat has no character.
class PlayerScoreTextOnline : public engine::Component {
 public:
  int playerID = 0;  // set in the scene
  int myScore = 0;

  void EnableText();
  void DeactivateText();
  // Nothing for a seat outside the match controller's lives table.
  void UpdateScore();
  void EmptyScore();

  void Start() override;

 private:
  engine::TextLabel* Label() const;
};

}  // namespace game
