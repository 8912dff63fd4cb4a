/*
 * Looks the audio player up once, then polls it every frame.
 */
#include "game/audio/RemoveWhenSilent.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"

namespace game {

void RemoveWhenSilent::Start() {
  source_ = entity().GetComponent<engine::AudioSource>();
  if (surviveSceneLoads) runtime().MarkDontDestroyOnLoad(entity());
}

void RemoveWhenSilent::Update() {
  const engine::AudioSource* source = source_.get();
  // A missing player counts as silence, so the entity goes at its first update.
  if (!source || !source->IsPlaying()) runtime().Destroy(entity());
}

}  // namespace game
