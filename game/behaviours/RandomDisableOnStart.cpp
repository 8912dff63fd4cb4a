/*
 * Draws one whole number in Start and deactivates the entity when it exceeds chanceToStay.
 */
#include "game/behaviours/RandomDisableOnStart.h"

#include "engine/Runtime.h"

namespace game {

void RandomDisableOnStart::Start() {
  const int draw = runtime().random().Range(0, 100);
  // At 50 the draws 0 to 50 stay, 51 of 100.
  if (chanceToStay < static_cast<float>(draw)) entity().SetActive(false);
}

}  // namespace game
