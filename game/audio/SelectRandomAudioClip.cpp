/*
 * Each call draws afresh, so the same clip can come up twice in a row.
 */
#include "game/audio/SelectRandomAudioClip.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"

namespace game {

void SelectRandomAudioClip::SelectClip() {
  if (availableClips.empty()) return;
  engine::AudioSource* audio = entity().GetComponent<engine::AudioSource>();
  if (!audio) return;
  // The upper bound is exclusive: 3 clips give 0, 1 or 2.
  const int pick = runtime().random().Range(0, static_cast<int>(availableClips.size()));
  audio->clip = availableClips[static_cast<size_t>(pick)];
  audio->Play();
}

}  // namespace game
