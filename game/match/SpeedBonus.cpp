/*
 * Runs a pickup on one readiness value that also drives its size. Start records the full scale and
 * switches the entity off when the match settings exclude its kind. OnTriggerEnter gives the
 * effect and sets readiness back to 0, and Update raises it again, growing the pickup until it can
 * be taken.
 */
#include "game/match/SpeedBonus.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"

namespace game {

void SpeedBonus::Start() {
  // Must be recorded before Update first scales the pickup, since this is the size it grows back
  // to.
  initialSize = transform().localScale;
  smallSize = {0.0f, 0.0f, 0.0f};
  // A level without the registry plays with the registry's defaults.
  bool allowShields = true;
  bool allCrystals = true;
  PlayModeSelection mode = PlayModeSelection::Countdown;
  if (const PlayerCountManager* settings = PlayerCountManager::instance.get()) {
    allowShields = settings->allowShields;
    allCrystals = settings->allCrystals;
    mode = settings->selectedPlayMode;
  }
  const bool hidden = (myBonusType == BonusType::Shield && !allowShields) ||
                      (myBonusType == BonusType::Speed && isOptionalSpeedBonus && !allCrystals) ||
                      (myBonusType == BonusType::Life && mode != PlayModeSelection::Lives);
  if (hidden) entity().SetActive(false);
}

void SpeedBonus::Update() {
  // Stopping here once ready also means the ready particles appear once per regrowth, and not for
  // a pickup that starts out ready.
  if (bonusReadyT >= 1.0f) return;
  // A regrowth time of 0 or less makes the pickup ready at once.
  bonusReadyT = timeToReadyUp > 0.0f ? bonusReadyT + runtime().time().DeltaTime() / timeToReadyUp : 1.0f;
  // The last step can overshoot: at 0.99 with a 3 second regrowth, a 0.1 second frame gives about
  // 1.023. The clamp keeps the pickup from growing past its initial size.
  transform().localScale = engine::Lerp(smallSize, initialSize, std::clamp(bonusReadyT, 0.0f, 1.0f));
  if (bonusReadyT >= 1.0f && !bonusReadyParticles.empty()) {
    runtime().Instantiate(bonusReadyParticles, transform().Position(), 0.0f);
  }
}

void SpeedBonus::OnTriggerEnter(engine::Collider& other) {
  if (other.entity().tag != "Player" || bonusReadyT < 1.0f) return;
  PlayerMovement* character = other.entity().GetComponent<PlayerMovement>();
  if (!character) return;
  switch (myBonusType) {
    case BonusType::Speed:
      character->AddSpeed(bonusSpeedValue, time);
      break;
    case BonusType::Shield:
      character->AddShieldTime(time);
      break;
    case BonusType::Life:
      if (character->playerID >= 0 && DeathManager::instance) DeathManager::instance->AddPlayerLife(character->playerID, 1);
      break;
  }
  if (!collectBonusParticles.empty()) runtime().Instantiate(collectBonusParticles, transform().Position(), 0.0f);
  if (!collectSoundTemplate.empty()) runtime().Instantiate(collectSoundTemplate, transform().Position(), 0.0f);
  // Closes the pickup at once, so a second character touching it before the next Update gets
  // nothing; the size follows in Update.
  bonusReadyT = 0.0f;
}

}  // namespace game
