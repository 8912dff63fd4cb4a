#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/RuntimeInstance.h"
#include "services/net/NetworkBehaviour.h"
#include "services/net/RpcCall.h"

namespace engine {
class Entity;
}

namespace net {
class NetworkView;
}

namespace game {

// Keeps, on every device, the lives and scores of the ten seats of an
// online room and keeps them in step; on the master client it fills the
// room with bots and keeps refilling it. Lives are counted by the master
// client and spread as messages; every device counts scores from the catches
// it plays, and the master sends its whole tables whenever a player enters.
// Bots carry negative ids, which have no entry in either table.
class DeathManagerOnline : public net::NetworkBehaviour {
 public:
  static inline engine::RuntimeInstance<DeathManagerOnline> instance;

  std::string botTemplate;  // set in the scene
  int maxLives = 3;
  std::vector<int> livesLeft;     // 10 entries
  std::vector<int> playerScores;  // 10 entries
  int currentPlayerCount = 0;     // characters present when this device joined
  std::vector<engine::Ref<engine::Entity>> spawnPositions;
  bool gameHasEnded = false;
  bool spawnInitialBots = true;
  int decreasingBotID = -1;
  engine::Ref<engine::Entity> gameOverPlaylist;
  engine::Ref<engine::Entity> restartButton;
  float botRespawnCheckCounter = 2.0f;  // seconds to the master's next bot check

  // Master client only: "RPCDecreasePlayerLife" to every device, buffered.
  void DecreasePlayerLife(int playerID);
  // "RPCRefreshPlayerLives" to every device, buffered.
  void RefreshPlayerLives(int playerID);
  net::RpcRefusal RPCDecreasePlayerLife(int playerID);
  net::RpcRefusal RPCRefreshPlayerLives(int playerID);
  net::RpcRefusal RPCSetPlayerLives(std::vector<int> currentLives);
  net::RpcRefusal RPCSetPlayerScores(std::vector<int> currentScores);
  // Called on every device when a catch completes there; never received
  // from the network, so no device can score for another.
  void RPCIncreasePlayerScore(int playerID, int value);
  // 0 for a seat outside the tables.
  int GetPlayerLives(int playerID) const;
  int GetPlayerScore(int playerID) const;
  void AddPlayerLife(int playerID, int amount);
  void UpdatePlayerScores();
  // The master's bot check: whether a room of these many human and bot
  // characters gets one more bot; roll is an integer in [0, 100), drawn
  // only when the room is not thin already (pass -1 then).
  static bool BotCheckAddsBot(int humans, int bots, int roll);
  static bool RoomIsThin(int humans, int bots);
  void SpawnNewCharacterForPlayer(int playerIndex, int botIndex, float waitingTime, bool killedByBot);
  std::vector<engine::Entity*> GetFurthestSpawnpoints(int tryCount, float minDistanceFromPlayers);
  void EndGame();

  engine::Routine WaitAndSpawnCharacter(int playerIndex, int botIndex, float waitingTime, bool newCharacterIsBot);
  engine::Routine WaitAndSpawnInitialBots();
  engine::Routine KeepUpdatingScores();

  void Awake() override;
  void Update() override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(net::ActorNumber actor) override;
  void OnPlayerLeftRoom(net::ActorNumber actor) override;
  void OnDisconnected(net::DisconnectCause cause) override;

 private:
  void RefreshSpawnPositions();
  void RunBotCheck();
  engine::Routine WaitAndActivateRestartButton();
  engine::Routine WaitAndShowInterstitial();
  bool IsLive() const { return !inert_; }

  engine::Ref<net::NetworkView> myView_;
  bool inert_ = false;  // a second controller in the scene does nothing
};

}  // namespace game
