#pragma once

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"
#include "engine/Ref.h"
#include "game/menu/CountdownOrLivesToggle.h"

namespace game {

// Score and lives tables hold one entry per seat, ten in all.
inline constexpr int kMaxSeats = 10;

// The choices for the next match. One registry lives for the whole run and
// survives scene loads; a later copy removes itself on creation. The menu
// writes the fields, the level reads them.
class PlayerCountManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<PlayerCountManager> instance;

  bool loadSavedOptionsOnStart = true;
  int playerCount = 4;
  bool botEnabled = true;
  int minPlayersBotFillCount = 10;
  bool allowShields = true;
  bool allCrystals = true;
  PlayModeSelection selectedPlayMode = PlayModeSelection::Countdown;
  float timeForGame = 60.0f;
  int playerLives = 3;
  bool isTeamGame = false;

  // Seats in the match: humans, filled up with bots to the fill count when
  // bots are on. Not capped here; the match controller caps at kMaxSeats.
  int GetTotalPlayerCount() const;
  bool PlayerIDIsBot(int playerID) const { return playerID >= playerCount; }

  void Awake() override;
  void Update() override;
};

}  // namespace game
