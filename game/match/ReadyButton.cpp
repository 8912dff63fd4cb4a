#include "game/match/ReadyButton.h"

#include "engine/Runtime.h"
#include "game/match/DeathManager.h"

namespace game {

namespace {

// A level without a match controller has no spawn to wait for.
bool SpawnStillRunning() {
  const DeathManager* match = DeathManager::instance.get();
  return match && !match->initialSpawnFinished;
}

}  // namespace

void ReadyButton::SetReady() {
  if (readyWasSet || pressKept_) return;
  if (SpawnStillRunning()) {
    pressKept_ = true;
    return;
  }
  Release();
}

void ReadyButton::Update() {
  if (pressKept_ && !SpawnStillRunning()) Release();
}

void ReadyButton::Release() {
  pressKept_ = false;
  runtime().time().SetTimeScale(1.0f);
  readyWasSet = true;
  entity().SetActive(false);
}

}  // namespace game
