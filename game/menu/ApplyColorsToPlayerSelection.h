#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Entity;
}

namespace game {

// Tints a row of figures in the seat colours shortly after its scene
// starts (every part but the bat); bots and empty seats are not told apart.
class ApplyColorsToPlayerSelection : public engine::Component {
 public:
  static constexpr float kDelaySeconds = 0.2f;

  std::vector<engine::Ref<engine::Entity>> players;  // index = seat; set in the scene

  void Start() override;

 private:
  engine::Routine WaitAndApplyColors();
};

}  // namespace game
