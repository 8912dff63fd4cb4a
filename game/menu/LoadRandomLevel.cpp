/*
 * Draws an index into the scene list and loads that scene by name, or logs an error when the list
 * is empty.
 */
#include "game/menu/LoadRandomLevel.h"

#include "engine/Runtime.h"

namespace game {

void LoadRandomLevel::LoadRandomLevelNow() {
  if (availableScenes.empty()) {
    runtime().log().Error("no scene to load at random");
    return;
  }
  const int r = runtime().random().Range(0, static_cast<int>(availableScenes.size()));
  runtime().LoadScene(availableScenes[static_cast<size_t>(r)].m_SceneName);
}

}  // namespace game
