#include "game/behaviours/RandomStartTranslation.h"

#include "engine/Runtime.h"

namespace game {

void RandomStartTranslation::Start() {
  engine::Random& random = runtime().random();
  // Drawn in this order, x first, so a seed gives the same spot everywhere.
  const float dx = random.Range(-kMaxOffsetUnits, kMaxOffsetUnits);
  const float dy = random.Range(-kMaxOffsetUnits, kMaxOffsetUnits);
  transform().TranslateLocalAxes({dx, dy});
}

}  // namespace game
