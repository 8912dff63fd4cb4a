/*
 * Hands itself to the music manager, then destroys the other playlist entities it finds.
 */
#include "game/audio/MusicPlaylist.h"

#include "engine/Runtime.h"
#include "game/audio/MusicManager.h"

namespace game {

void MusicPlaylist::Start() {
  if (ActivateOnAwake && MusicManager::Instance) MusicManager::Instance->ChangePlaylist(*this);
  engine::Runtime& rt = runtime();
  rt.MarkDontDestroyOnLoad(entity());
  for (MusicPlaylist* other : rt.FindAll<MusicPlaylist>()) {
    // Compared by entity, so a second playlist on this entity does not destroy it.
    if (&other->entity() != &entity()) rt.Destroy(other->entity());
  }
}

}  // namespace game
