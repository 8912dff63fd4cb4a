#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// A pickup on a trigger: a speed crystal, a shield or an extra life. A
// character that touches it while it is ready takes it; it then shrinks to
// nothing and grows back over `timeToReadyUp` seconds. Shields, the optional
// crystals and lives (outside lives mode) stay hidden when the match
// settings leave them out.
class SpeedBonus : public engine::Component {
 public:
  enum class BonusType { Speed = 0, Shield = 1, Life = 2 };

  float bonusSpeedValue = 5.0f;        // units per second added by a crystal
  float time = 5.0f;                   // seconds of the boost or the shield
  engine::Vec3 initialSize;            // the local scale before the first frame
  engine::Vec3 smallSize;              // the size just after collection: (0, 0, 0)
  float bonusReadyT = 1.0f;            // readiness 0..1; 1 = can be taken
  float timeToReadyUp = 3.0f;          // seconds from 0 to 1
  std::string collectBonusParticles;   // template names; empty when unset
  std::string bonusReadyParticles;
  std::string collectSoundTemplate;    // played where the pickup was taken; empty: silent
  BonusType myBonusType = BonusType::Speed;
  bool isOptionalSpeedBonus = false;   // hidden when the settings turn all crystals off

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
