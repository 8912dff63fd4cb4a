/*
 * Keeps the lives and scores of an online match, fills the room with bots and ends the game. The
 * master client decides on bots and sends out life losses and whole tables as RPCs; the handlers
 * check their arguments, change this device's tables and refresh the labels. Awake sizes the
 * tables and registers the handlers, so it has to run before either is used. Bots carry negative
 * ids and have no entry in the tables. EndGame sets gameHasEnded, which stops the score routine
 * and the spawns still waiting.
 */
#include "game/online/DeathManagerOnline.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/match/SpawnPoints.h"
#include "game/online/BotMovement_Online.h"
#include "game/online/NetworkChecks.h"
#include "game/online/OnlineMessages.h"
#include "game/online/PlayerCountManagerOnline.h"
#include "game/online/PlayerMovementOnline.h"
#include "game/online/PlayerScoreTextOnline.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsGameDuration.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game {

namespace {

constexpr float kInitialBotDelaySeconds = 0.3f;
constexpr float kBotCheckSeconds = 2.0f;
constexpr float kBotSpawnDelaySeconds = 1.0f;
constexpr float kRestartButtonDelaySeconds = 1.5f;
// The end of an online game is the one moment an interstitial is asked for.
constexpr float kInterstitialDelaySeconds = 1.0f;
constexpr float kSpawnClearanceUnits = 15.0f;
// The bot check: a bot whenever the room is thin, sometimes when it is not.
constexpr int kFewBots = 3;
constexpr int kFewHumans = 5;
constexpr int kSomeHumans = 3;
constexpr int kSomeBots = 5;
constexpr int kExtraBotPercent = 10;

net::RoomSession* Session() { return net::RoomSession::instance.get(); }
bool IsMaster() { return Session() && Session()->IsMasterClient(); }

std::string TableText(const std::vector<int>& table) {
  std::string text = "[";
  for (size_t i = 0; i < table.size(); ++i) text += (i ? ", " : "") + std::to_string(table[i]);
  return text + "]";
}

// The settings a scene without the online settings holder plays with.
const PlayerCountManagerOnline& BotSettings() {
  // Static, so the returned reference stays valid after the call.
  static const PlayerCountManagerOnline defaults;
  const PlayerCountManagerOnline* settings = PlayerCountManagerOnline::instance.get();
  return settings ? *settings : defaults;
}

}  // namespace

// A later copy only marks itself inert and leaves its entity alone. It returns before the handlers
// are registered and the routine starts, so it answers no RPC and refreshes no labels on a timer.
void DeathManagerOnline::Awake() {
  if (instance && instance.get() != this) {
    inert_ = true;
    return;
  }
  instance = this;
  RefreshSpawnPositions();
  // Both tables get an entry per seat before the handlers are registered, since a handler indexes
  // them after checking the seat number alone.
  livesLeft.assign(netcheck::kSeats, 0);
  playerScores.assign(netcheck::kSeats, 0);
  myView_ = entity().GetComponent<net::NetworkView>();
  if (net::NetworkView* view = myView_.get()) {
    view->RegisterRpc(kRPCDecreasePlayerLife, *this, &DeathManagerOnline::RPCDecreasePlayerLife);
    view->RegisterRpc(kRPCRefreshPlayerLives, *this, &DeathManagerOnline::RPCRefreshPlayerLives);
    view->RegisterRpc(kRPCSetPlayerLives, *this, &DeathManagerOnline::RPCSetPlayerLives);
    view->RegisterRpc(kRPCSetPlayerScores, *this, &DeathManagerOnline::RPCSetPlayerScores);
  }
  StartRoutine(KeepUpdatingScores());
}

void DeathManagerOnline::RefreshSpawnPositions() {
  spawnPositions.clear();
  for (engine::Entity* point : runtime().FindWithTag("SpawnPosition")) spawnPositions.emplace_back(point);
}

engine::Routine DeathManagerOnline::KeepUpdatingScores() {
  while (!gameHasEnded) {
    // Range leaves out its upper bound, so the wait is 3 or 4 seconds. The flag is read before the
    // wait, so one last refresh can follow the end of the game.
    co_await engine::WaitSeconds(static_cast<float>(runtime().random().Range(3, 5)));
    UpdatePlayerScores();
  }
}

void DeathManagerOnline::Update() {
  if (!IsLive() || !IsMaster()) return;
  botRespawnCheckCounter -= runtime().time().DeltaTime();
  if (botRespawnCheckCounter > 0.0f) return;
  // The counter is set to the full interval and not added to, so a long frame leads to one check
  // and not to several.
  botRespawnCheckCounter = kBotCheckSeconds;
  RunBotCheck();
}

void DeathManagerOnline::RunBotCheck() {
  engine::Runtime& rt = runtime();
  const int total = static_cast<int>(rt.FindAll<PlayerMovementOnline>().size());
  const int bots = static_cast<int>(rt.FindAll<BotMovement_Online>().size());
  // A bot has both components and is counted in both searches, so the difference is the humans: 7
  // characters with 4 bots leave 3.
  const int humans = total - bots;
  // -1 stands for no roll: a thin room gets its bot without one, and the rule for fuller rooms
  // turns -1 down.
  const int roll = RoomIsThin(humans, bots) ? -1 : rt.random().Range(0, 100);
  if (!BotCheckAddsBot(humans, bots, roll)) return;
  SpawnNewCharacterForPlayer(decreasingBotID, 1, kBotSpawnDelaySeconds, false);
  // The id is used up at once, even if the delayed spawn comes to nothing, so the next bot gets
  // another.
  decreasingBotID -= 1;
}

// 4 humans with 3 bots are thin; a fifth human or a fourth bot ends that.
bool DeathManagerOnline::RoomIsThin(int humans, int bots) { return bots <= kFewBots && humans < kFewHumans; }

bool DeathManagerOnline::BotCheckAddsBot(int humans, int bots, int roll) {
  if (RoomIsThin(humans, bots)) return true;
  // With 3 humans and 4 bots, rolls 0 to 9 out of 0 to 99 add a bot, about one check in ten. With
  // 4 humans and 4 bots no roll does.
  return humans <= kSomeHumans && bots <= kSomeBots && roll >= 0 && roll < kExtraBotPercent;
}

void DeathManagerOnline::SpawnNewCharacterForPlayer(int playerIndex, int botIndex, float waitingTime,
                                                    bool /*killedByBot*/) {
  // Only a negative id starts a spawn; a call for a player's seat does nothing.
  if (playerIndex < 0) StartRoutine(WaitAndSpawnCharacter(playerIndex, botIndex, waitingTime, true));
}

engine::Routine DeathManagerOnline::WaitAndSpawnCharacter(int playerIndex, int botIndex, float waitingTime,
                                                          bool /*newCharacterIsBot*/) {
  co_await engine::WaitSeconds(waitingTime);
  // Tested after the wait, because the game may have ended while the routine was suspended. The
  // spawn points are collected again for the same reason: those found in Awake may be out of date.
  if (gameHasEnded) co_return;
  RefreshSpawnPositions();
  engine::Runtime& rt = runtime();
  const std::vector<engine::Entity*> candidates = GetFurthestSpawnpoints(1, kSpawnClearanceUnits);
  engine::Vec3 position;
  if (candidates.empty()) {
    rt.log().Error("the online level has no spawn points; a bot starts at the origin");
  } else {
    position = candidates[static_cast<size_t>(rt.random().Range(0, static_cast<int>(candidates.size())))]
                   ->transform()
                   .Position();
  }
  // The session is looked up only now, since the room may have been left during the wait.
  if (!BotSettings().botEnabled || !Session()) co_return;
  engine::Entity* bot = Session()->InstantiateRoomObject(botTemplate, position, 0.0f);
  if (bot == nullptr) co_return;  // no longer the master client, or no room
  if (auto* driver = bot->GetComponent<BotMovement_Online>()) driver->botID = botIndex;
  if (auto* character = bot->GetComponent<PlayerMovementOnline>()) character->SetPlayerID(playerIndex);
}

void DeathManagerOnline::OnJoinedRoom() {
  if (!IsLive()) return;
  // Kept in a member because WaitAndSpawnInitialBots subtracts it after its delay.
  currentPlayerCount = static_cast<int>(runtime().FindWithTag("Player").size());
  if (IsMaster() && spawnInitialBots && currentPlayerCount < BotSettings().minPlayersBotFillCount) {
    StartRoutine(WaitAndSpawnInitialBots());
  }
}

engine::Routine DeathManagerOnline::WaitAndSpawnInitialBots() {
  if (!IsMaster()) co_return;
  engine::Runtime& rt = runtime();
  // WaitSeconds runs in scaled time, so a time scale left at zero would hold the routine at the
  // wait below.
  rt.time().SetTimeScale(1.0f);
  co_await engine::WaitSeconds(kInitialBotDelaySeconds);
  const PlayerCountManagerOnline& settings = BotSettings();
  if (settings.botEnabled) {
    // The random part is -2, -1 or 0, so line-ups vary in size. With a fill of 6 and 2 characters
    // present, 2 to 4 bots are started; a result of zero or less starts none.
    const int required = settings.minPlayersBotFillCount + rt.random().Range(-2, 1) - currentPlayerCount;
    for (int i = 0; i < required; ++i) {
      StartRoutine(WaitAndSpawnCharacter(decreasingBotID, i, 0.0f, true));
      decreasingBotID -= 1;
      // Gives up the rest of the frame after each bot, which spreads the spawns over several
      // frames.
      co_await engine::EndOfFrame();
    }
  }
  rt.time().SetTimeScale(1.0f);
  co_await engine::EndOfFrame();
}

void DeathManagerOnline::OnPlayerEnteredRoom(net::ActorNumber /*actor*/) {
  if (!IsLive() || !IsMaster()) return;
  if (net::NetworkView* view = myView_.get()) {
    // Both tables go out whole, because a device that has just joined starts from the zeros set in
    // its Awake.
    view->Rpc(kRPCSetPlayerLives, livesLeft);
    view->Rpc(kRPCSetPlayerScores, playerScores);
  }
}

void DeathManagerOnline::OnPlayerLeftRoom(net::ActorNumber /*actor*/) {
  if (IsLive()) UpdatePlayerScores();
}

void DeathManagerOnline::OnDisconnected(net::DisconnectCause /*cause*/) {
  if (IsLive()) UpdatePlayerScores();
}

void DeathManagerOnline::DecreasePlayerLife(int playerID) {
  // Other devices drop the call, so a death that several of them notice costs one life. The table
  // itself changes in the RPC handler, not here.
  if (!IsMaster()) return;
  if (net::NetworkView* view = myView_.get()) view->Rpc(kRPCDecreasePlayerLife, playerID);
}

void DeathManagerOnline::RefreshPlayerLives(int playerID) {
  if (net::NetworkView* view = myView_.get()) view->Rpc(kRPCRefreshPlayerLives, playerID);
}

net::RpcRefusal DeathManagerOnline::RPCDecreasePlayerLife(int playerID) {
  if (const net::RpcRefusal refusal = netcheck::Seat(playerID)) return refusal;
  livesLeft[static_cast<size_t>(playerID)] -= 1;
  UpdatePlayerScores();
  return net::kAccepted;
}

net::RpcRefusal DeathManagerOnline::RPCRefreshPlayerLives(int playerID) {
  if (const net::RpcRefusal refusal = netcheck::Seat(playerID)) return refusal;
  // A local call comes from this device itself and skips the ownership test; a call from another
  // device has to pass it.
  const net::RpcCall& call = myView_->CurrentCall();
  if (!call.local) {
    // Only the device that created the seat's character gives it lives.
    bool owner = false;
    for (const PlayerMovementOnline* character : runtime().FindAll<PlayerMovementOnline>()) {
      const net::NetworkView* view = character->View();
      // Room objects, which is how bots are created here, do not prove ownership, whatever their
      // owner field says.
      owner = owner || (character->playerID == playerID && view && !view->isRoomObject && view->owner == call.sender);
    }
    if (!owner) {
      const std::vector<net::ActorNumber>& players = Session()->Players();
      // binary_search relies on the session keeping its players in ascending order.
      const bool gone = !std::binary_search(players.begin(), players.end(), call.sender);
      // A player who has left since: the master's tables for this device follow.
      if (call.replayed && gone) return net::kAccepted;
      return "lives for a seat whose character the sender does not own";
    }
  }
  // Lives are set, not added, and the score starts again from zero, so handling the same call
  // twice in a row gives the same result as once.
  livesLeft[static_cast<size_t>(playerID)] = maxLives;
  playerScores[static_cast<size_t>(playerID)] = 0;
  UpdatePlayerScores();
  return net::kAccepted;
}

net::RpcRefusal DeathManagerOnline::RPCSetPlayerLives(std::vector<int> currentLives) {
  // The check comes before the move, so a refused table leaves the present lives as they are.
  // RPCSetPlayerScores keeps the same order.
  if (const net::RpcRefusal refusal = netcheck::Table(currentLives)) return refusal;
  livesLeft = std::move(currentLives);
  runtime().log().Info("lives: " + TableText(livesLeft));
  UpdatePlayerScores();
  return net::kAccepted;
}

net::RpcRefusal DeathManagerOnline::RPCSetPlayerScores(std::vector<int> currentScores) {
  if (const net::RpcRefusal refusal = netcheck::Table(currentScores)) return refusal;
  playerScores = std::move(currentScores);
  runtime().log().Info("scores: " + TableText(playerScores));
  UpdatePlayerScores();
  return net::kAccepted;
}

// Awake registers no handler for this method: it is an ordinary call that changes only this
// device's table and sends nothing.
void DeathManagerOnline::RPCIncreasePlayerScore(int playerID, int value) {
  if (netcheck::Seat(playerID) != net::kAccepted) return;  // a bot: no score
  playerScores[static_cast<size_t>(playerID)] += value;
  UpdatePlayerScores();
}

int DeathManagerOnline::GetPlayerLives(int playerID) const {
  // A bot's negative id gives 0 lives, as does a seat past the end of the table.
  if (playerID < 0 || playerID >= static_cast<int>(livesLeft.size())) return 0;
  return livesLeft[static_cast<size_t>(playerID)];
}

int DeathManagerOnline::GetPlayerScore(int playerID) const {
  if (playerID < 0 || playerID >= static_cast<int>(playerScores.size())) return 0;
  return playerScores[static_cast<size_t>(playerID)];
}

void DeathManagerOnline::AddPlayerLife(int playerID, int amount) {
  if (playerID < 0 || playerID >= static_cast<int>(livesLeft.size())) return;
  // Changes this device's table without an RPC, and only the labels of this seat are refreshed.
  livesLeft[static_cast<size_t>(playerID)] += amount;
  for (PlayerScoreTextOnline* label : runtime().FindAll<PlayerScoreTextOnline>()) {
    if (label->playerID == playerID) label->UpdateScore();
  }
}

void DeathManagerOnline::UpdatePlayerScores() {
  engine::Runtime& rt = runtime();
  const std::vector<PlayerScoreTextOnline*> labels = rt.FindAll<PlayerScoreTextOnline>();
  const std::vector<PlayerMovementOnline*> characters = rt.FindAll<PlayerMovementOnline>();
  // Labels beyond the number of scores are left untouched. A label's seat is its own playerID and
  // not its place in this list, whose order therefore does not decide which score it shows.
  const size_t count = std::min(labels.size(), playerScores.size());
  for (size_t i = 0; i < count; ++i) {
    PlayerScoreTextOnline* label = labels[i];
    const int seat = label->playerID;
    // A seat without a character is blanked even though its score is still in the table, so the
    // label empties when a player's character is gone.
    const bool present = std::any_of(characters.begin(), characters.end(),
                                     [seat](const PlayerMovementOnline* c) { return c->playerID == seat; });
    if (present && seat >= 0 && seat < static_cast<int>(playerScores.size())) {
      label->myScore = playerScores[static_cast<size_t>(seat)];
      label->UpdateScore();
    } else {
      label->EmptyScore();
    }
  }
}

std::vector<engine::Entity*> DeathManagerOnline::GetFurthestSpawnpoints(int tryCount, float minDistanceFromPlayers) {
  return FurthestSpawnPoints(runtime(), spawnPositions, tryCount, minDistanceFromPlayers);
}

void DeathManagerOnline::EndGame() {
  // Set before the rest, so that the score loop ends at its next test and a spawn still in its
  // wait gives up.
  gameHasEnded = true;
  engine::Runtime& rt = runtime();
  for (PlayerMovementOnline* character : rt.FindAll<PlayerMovementOnline>()) {
    character->isDead = true;
    character->canMove = true;
    if (character->myAnimator) character->myAnimator->Play("Player_Idle");
  }
  // Disabling stops the gravity flips, while the component stays on the character.
  for (BotMovement_Online* bot : rt.FindAll<BotMovement_Online>()) bot->SetEnabled(false);
  if (gameOverPlaylist) gameOverPlaylist->SetActive(true);
  if (restartButton) StartRoutine(WaitAndActivateRestartButton());
  StartRoutine(WaitAndShowInterstitial());
  if (AnalyticsGameDuration* duration = rt.FindFirst<AnalyticsGameDuration>()) duration->EndTime();
}

engine::Routine DeathManagerOnline::WaitAndShowInterstitial() {
  co_await engine::WaitSeconds(kInterstitialDelaySeconds);
  // Looked up after the delay and not before it, so the pointer is not held across the wait.
  if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial();
}

engine::Routine DeathManagerOnline::WaitAndActivateRestartButton() {
  co_await engine::WaitSeconds(kRestartButtonDelaySeconds);
  // Tested a second time, because the button may have been destroyed during the wait.
  if (restartButton) restartButton->SetActive(true);
}

}  // namespace game
