/*
 * Runs a local match from the first spawn to the results. Awake or SpawnInitialPlayers starts a
 * routine that sizes the lives table and spawns one seat per frame, then leaves time frozen. From
 * then on SpawnNewCharacter handles each caught seat: it takes a life where lives count, tests
 * whether the match is decided, and either ends it or schedules a respawn. Update ends a timed
 * match when the clock runs out. Both ways meet in EndGame, and gameHasEnded stops later respawns
 * and the clock.
 */
#include "game/match/DeathManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "game/match/BotMovement.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/PlayerScoreText.h"
#include "game/match/SpawnPoints.h"
#include "game/services/AnalyticsGameDuration.h"

namespace game {

namespace {

constexpr float kInitialSpawnDelaySeconds = 0.3f;
constexpr float kResultsDelaySeconds = 1.5f;
constexpr float kRestartButtonDelaySeconds = 1.5f;
constexpr float kClockLabelFromSeconds = 10.0f;
constexpr float kSpawnClearanceUnits = 15.0f;

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Also false without a settings registry, so code that runs after this test may use
// PlayerCountManager::instance without checking it again.
bool LivesMode() {
  return PlayerCountManager::instance && PlayerCountManager::instance->selectedPlayMode == PlayModeSelection::Lives;
}

}  // namespace

void DeathManager::Awake() {
  instance = this;
  deadPlayerIDList.clear();
  RefreshSpawnPositions();
  if (spawnInitialPlayers) {
    StartRoutine(WaitAndSpawnInitialPlayers());
  } else {
    // Time stays frozen until SpawnInitialPlayers is called, whose routine sets the scale back to
    // 1.
    runtime().time().SetTimeScale(0.0f);
  }
}

// Without a registry the fields keep their own values. maxLives has to be set before the spawn
// routine fills livesLeft, which happens only after that routine's first wait.
void DeathManager::Start() {
  if (const PlayerCountManager* settings = PlayerCountManager::instance.get()) {
    isTimedGame = settings->selectedPlayMode == PlayModeSelection::Countdown;
    maxLives = settings->playerLives;
    timeLeft = settings->timeForGame;
  }
  timeLeftText = entity().GetComponentInChildren<engine::TextLabel>();
}

void DeathManager::RefreshSpawnPositions() {
  spawnPositions.clear();
  for (engine::Entity* point : runtime().FindWithTag("SpawnPosition")) spawnPositions.emplace_back(point);
}

void DeathManager::SpawnInitialPlayers() { StartRoutine(WaitAndSpawnInitialPlayers()); }

engine::Routine DeathManager::WaitAndSpawnInitialPlayers() {
  engine::Runtime& rt = runtime();
  rt.time().SetTimeScale(1.0f);
  co_await engine::WaitSeconds(kInitialSpawnDelaySeconds);

  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  int seats = settings ? settings->GetTotalPlayerCount() : 0;
  int humans = settings ? settings->playerCount : 0;
  // A hand-edited or old settings file may ask for more seats than the
  // ten-entry score and lives tables hold.
  if (seats > kMaxSeats) {
    rt.log().Error("a match has at most " + std::to_string(kMaxSeats) + " seats; " + std::to_string(seats) +
                   " asked for, playing with " + std::to_string(kMaxSeats));
    seats = kMaxSeats;
  }
  if (seats < 0) seats = 0;
  // Humans take the low seats, so cutting the seat count removes bots first: 8 humans in 12
  // requested seats, cut to 10, leave 2 bots.
  humans = std::clamp(humans, 0, seats);
  totalPlayers = seats;
  // The size of this table is what later calls check a seat number against; until it is filled,
  // each seat is refused.
  livesLeft.assign(static_cast<size_t>(totalPlayers), maxLives);
  rt.log().Info("spawn initial players");
  rt.time().SetTimeScale(0.0f);

  // Every seat is started at the end of a frame, the first one too: a seat
  // started earlier in the frame would be created in the same next frame as
  // the seat after it.
  co_await engine::EndOfFrame();
  for (int seat = 0; seat < totalPlayers; ++seat) {
    // With 2 humans and 4 seats, seats 0 and 1 are people and seats 2 and 3 are bots.
    StartRoutine(WaitAndSpawnCharacter(seat, 0.0f, seat >= humans));
    co_await engine::EndOfFrame();
  }
  // Time runs for one more frame before it is frozen again, and only then is the spawn reported as
  // finished.
  rt.time().SetTimeScale(1.0f);
  co_await engine::EndOfFrame();
  rt.time().SetTimeScale(0.0f);
  initialSpawnFinished = true;
}

engine::Routine DeathManager::WaitAndSpawnCharacter(int playerIndex, float waitingTime, bool newCharacterIsBot) {
  co_await engine::WaitSeconds(waitingTime);
  // The match may have ended during the wait, and a seat must not return to a finished match.
  if (gameHasEnded) co_return;
  engine::Runtime& rt = runtime();
  // The candidates below are chosen from this list, so it has to be refreshed first.
  RefreshSpawnPositions();
  engine::Vec3 position;
  const std::vector<engine::Entity*> candidates = GetFurthestSpawnpoints(1, kSpawnClearanceUnits);
  if (candidates.empty()) {
    rt.log().Error("the level has no spawn points; seat " + std::to_string(playerIndex) + " starts at the origin");
  } else {
    position = candidates[static_cast<size_t>(rt.random().Range(0, static_cast<int>(candidates.size())))]->transform().Position();
  }
  engine::Entity* character = rt.Instantiate(playerTemplate, position, 0.0f);
  if (!character) co_return;
  PlayerMovement* movement = character->GetComponent<PlayerMovement>();
  BotMovement* bot = character->GetComponent<BotMovement>();
  if (newCharacterIsBot) {
    if (bot) bot->botID = playerIndex;
    if (movement) movement->isBot = true;
  } else if (bot) {
    // Removes only the component, not the character: the mere presence of BotMovement marks a bot,
    // so a human seat must not keep it.
    rt.Destroy(*bot);
  }
  if (movement) movement->playerID = playerIndex;
}

std::vector<engine::Entity*> DeathManager::GetFurthestSpawnpoints(int tryCount, float minDistanceFromPlayers) {
  return FurthestSpawnPoints(runtime(), spawnPositions, tryCount, minDistanceFromPlayers);
}

// Called when a seat has been caught. In lives mode a seat with 2 lives drops to 1 and comes back;
// at the next catch it drops to 0, joins the eliminated list and stays out. In other modes the
// count is left alone, so the seat keeps returning.
void DeathManager::SpawnNewCharacter(int playerIndex, float waitingTime, bool isBot) {
  if (playerIndex < 0 || playerIndex >= static_cast<int>(livesLeft.size())) {
    runtime().log().Error("no seat " + std::to_string(playerIndex) + " in this match; nothing to respawn");
    return;
  }
  int& lives = livesLeft[static_cast<size_t>(playerIndex)];
  if (LivesMode()) lives -= 1;
  // Inserting at the front keeps the latest elimination first, and the check keeps a seat from
  // being listed twice.
  if (lives < 1 && !Contains(deadPlayerIDList, playerIndex)) deadPlayerIDList.insert(deadPlayerIDList.begin(), playerIndex);
  // Tested after the life is taken, so the catch that decides the match also ends it, with no
  // respawn started.
  if (OnlyBotsLeft() || CheckOnlyOnePlayerOrTeamLeft()) {
    runtime().log().Info("End Game");
    EndGame();
    return;
  }
  if (lives > 0) StartRoutine(WaitAndSpawnCharacter(playerIndex, waitingTime, isBot));
}

void DeathManager::AddPlayerLife(int playerID, int amount) {
  if (playerID < 0 || playerID >= static_cast<int>(livesLeft.size())) return;
  livesLeft[static_cast<size_t>(playerID)] += amount;
  UpdateScoreTextOfPlayer(playerID);
}

void DeathManager::UpdateScoreTextOfPlayer(int playerID) {
  for (PlayerScoreText* label : runtime().FindAll<PlayerScoreText>()) {
    if (label->playerID == playerID) label->UpdateScore();
  }
}

// Human seats come first in the table, so only those entries are looked at. With no humans the
// loop does not run and the answer is true.
bool DeathManager::OnlyBotsLeft() const {
  if (!LivesMode()) return false;
  const int humans = std::min(PlayerCountManager::instance->playerCount, static_cast<int>(livesLeft.size()));
  for (int seat = 0; seat < humans; ++seat) {
    if (livesLeft[static_cast<size_t>(seat)] > 0) return false;
  }
  return true;
}

// Teams follow seat parity: even seats form one, odd seats the other. Lives of {1, 0, 2, 0} leave
// two even seats and no odd one, so a team match is over, while without teams it goes on.
bool DeathManager::CheckOnlyOnePlayerOrTeamLeft() const {
  if (!LivesMode()) return false;
  int alive = 0;
  int alive0 = 0;
  int alive1 = 0;
  for (size_t seat = 0; seat < livesLeft.size(); ++seat) {
    if (livesLeft[seat] < 1) continue;
    ++alive;
    ++((seat % 2 == 0) ? alive0 : alive1);
  }
  if (PlayerCountManager::instance->isTeamGame) {
    if (alive0 >= 1 && alive1 >= 1) return false;
    if (totalPlayers == 1) return alive0 == 0;
    return true;
  }
  if (alive == 0) return true;
  // A match that began with a single seat goes on while that seat has lives; otherwise one
  // survivor decides it.
  if (alive == 1) return totalPlayers != 1;
  return false;
}

void DeathManager::EndGame() {
  // Both the clock and a catch can lead here, so the guard keeps the results and the duration from
  // being triggered twice.
  if (gameHasEnded) return;
  gameHasEnded = true;
  engine::Runtime& rt = runtime();
  for (PlayerMovement* character : rt.FindAll<PlayerMovement>()) {
    // GravitySwitchAllowed refuses a dead character, even with canMove set as below.
    character->isDead = true;
    character->canMove = true;
    if (character->myAnimator) character->myAnimator->Play("Player_Idle");
  }
  for (BotMovement* bot : rt.FindAll<BotMovement>()) bot->SetEnabled(false);
  if (gameOverPlaylist) gameOverPlaylist->SetActive(true);
  StartRoutine(WaitAndShowStatisticsPanel());
  if (AnalyticsGameDuration* duration = rt.FindFirst<AnalyticsGameDuration>()) duration->EndTime();
}

engine::Routine DeathManager::WaitAndShowStatisticsPanel() {
  co_await engine::WaitSeconds(kResultsDelaySeconds);
  showStatisticsPanel.Invoke();
}

engine::Routine DeathManager::WaitAndActivateRestartButton() {
  co_await engine::WaitSeconds(kRestartButtonDelaySeconds);
  if (restartButton) restartButton->SetActive(true);
}

// Completes the ranking. Characters still on the field go ahead of the eliminated ones, then
// absent seats go to the back, so each seat number is listed. With {2} eliminated and characters 0
// and 1 found in that order, the list becomes {1, 0, 2}, followed by 3, 4 and so on.
void DeathManager::AddLivingPlayersToDeathList() {
  for (PlayerMovement* character : runtime().FindAll<PlayerMovement>()) {
    if (!Contains(deadPlayerIDList, character->playerID)) {
      deadPlayerIDList.insert(deadPlayerIDList.begin(), character->playerID);
    }
  }
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    if (!Contains(deadPlayerIDList, seat)) deadPlayerIDList.push_back(seat);
  }
}

void DeathManager::Update() {
  if (gameHasEnded || !isTimedGame) return;
  timeLeft -= runtime().time().DeltaTime();
  if (timeLeft <= kClockLabelFromSeconds && timeLeftText) {
    // Rounding up shows 10 at 9.2 seconds and 1 at 0.3, so 0 is not shown while time remains.
    timeLeftText->text = std::to_string(static_cast<int>(std::ceil(timeLeft)));
  }
  if (timeLeft <= 0.0f) {
    timeLeft = 0.0f;
    EndGame();
  }
}

}  // namespace game
