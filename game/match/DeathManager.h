#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"
#include "engine/EventList.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
class TextLabel;
}  // namespace engine

namespace game {

// Runs one local match in a level: creates a character per seat, keeps every
// seat's lives, brings caught seats back at a spawn point far from the
// others, runs the countdown clock, decides when the match is over and opens
// the results.
class DeathManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<DeathManager> instance;

  std::string playerTemplate;
  bool isTimedGame = false;
  float timeLeft = 60.0f;                 // seconds
  int maxLives = 2;
  std::vector<int> livesLeft;             // one entry per seat, after the initial spawn
  std::vector<int> deadPlayerIDList;      // most recently eliminated first
  int totalPlayers = 0;
  std::vector<engine::Ref<engine::Entity>> spawnPositions;  // refreshed before every spawn
  bool gameHasEnded = false;
  bool spawnInitialPlayers = true;
  // Every seat is on the field and time is frozen for the ready control.
  bool initialSpawnFinished = false;
  engine::Ref<engine::Entity> gameOverPlaylist;
  engine::Ref<engine::Entity> restartButton;
  engine::Ref<engine::TextLabel> timeLeftText;
  // Runs 1.5 s after the end of the match: the level's results panel opens
  // from here.
  engine::EventList showStatisticsPanel;

  void SpawnInitialPlayers();
  void SpawnNewCharacter(int playerIndex, float waitingTime, bool isBot);
  void AddPlayerLife(int playerID, int amount);
  void UpdateScoreTextOfPlayer(int playerID);
  bool IsTimedGame() const { return isTimedGame; }
  void AddLivingPlayersToDeathList();
  void EndGame();
  bool OnlyBotsLeft() const;
  bool CheckOnlyOnePlayerOrTeamLeft() const;
  std::vector<engine::Entity*> GetFurthestSpawnpoints(int tryCount, float minDistanceFromPlayers);

  engine::Routine WaitAndSpawnInitialPlayers();
  engine::Routine WaitAndSpawnCharacter(int playerIndex, float waitingTime, bool newCharacterIsBot);
  engine::Routine WaitAndShowStatisticsPanel();
  engine::Routine WaitAndActivateRestartButton();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void RefreshSpawnPositions();
};

}  // namespace game
