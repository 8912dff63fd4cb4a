/*
 * Keeps a single settings instance across scene loads and works out how many seats a match fills.
 */
#include "game/match/PlayerCountManager.h"

#include <algorithm>

#include "engine/Runtime.h"

namespace game {

int PlayerCountManager::GetTotalPlayerCount() const {
  // With a fill count of 10, 4 humans give 10 seats with bots on and 4 with bots off.
  return botEnabled ? std::max(playerCount, minPlayersBotFillCount) : playerCount;
}

void PlayerCountManager::Awake() {
  if (instance && instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  instance = this;
  runtime().MarkDontDestroyOnLoad(entity());
  if (loadSavedOptionsOnStart) playerLives = runtime().preferences().GetInt("PlayerLivesMax", 3);
}

void PlayerCountManager::Update() {
  // A lone human always plays against bots.
  if (playerCount == 1) botEnabled = true;
}

}  // namespace game
