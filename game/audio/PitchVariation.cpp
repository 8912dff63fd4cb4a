/*
 * Draws a pitch at start and, when asked, leaves a routine redrawing it until the flag clears or
 * the player is gone.
 */
#include "game/audio/PitchVariation.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"

namespace game {

void PitchVariation::Start() {
  myAudio = entity().GetComponent<engine::AudioSource>();
  engine::AudioSource* audio = myAudio.get();
  if (!audio) return;
  audio->pitch = runtime().random().Range(minValue, maxValue);
  if (keepSwitching) StartRoutine(KeepSwitchingPitch());
}

engine::Routine PitchVariation::KeepSwitchingPitch() {
  // Clearing the flag during a wait still lets one last change through.
  while (keepSwitching) {
    co_await engine::WaitSeconds(kSwitchSeconds);
    engine::AudioSource* audio = myAudio.get();
    if (!audio) co_return;
    audio->pitch = runtime().random().Range(minValue, maxValue);
  }
}

}  // namespace game
