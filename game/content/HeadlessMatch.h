#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/menu/CountdownOrLivesToggle.h"

namespace engine {
class Runtime;
}

namespace game::content {

class ArenaCatalog;

// The settings of one headless match: what the menu would have put in the
// settings registry, plus how the human seats are played.
struct MatchSetup {
  int players = 1;              // human seats
  bool bots = true;
  int fill = 10;                // smallest number of seats with bots
  PlayModeSelection mode = PlayModeSelection::Countdown;
  float timeSeconds = 60.0f;    // countdown length
  int lives = 3;
  bool teams = false;
  bool shields = true;
  bool crystals = true;
  std::string arena = "hall";   // a name of the catalog
  // The arenas to play in; the arena folder's when empty.
  std::shared_ptr<ArenaCatalog> arenas;
  uint64_t seed = 1;
  bool idleHumans = false;      // human seats never press
  float frameSeconds = 0.02f;   // one physics step a frame
  float maxGameSeconds = 900.0f;  // a match still running then is stopped
  float afterEndSeconds = 1.5f;   // played on after the end (the results open then)
  // Called once before the level loads (to give the runtime a sound
  // backend, say), and after every frame; either may be empty.
  std::function<void(engine::Runtime&)> prepare;
  std::function<void(engine::Runtime&)> afterFrame;
};

struct CatchRecord {
  int killer = 0;
  int victim = 0;
  int points = 0;
  double t = 0.0;
};

struct DeathRecord {
  int seat = 0;
  double t = 0.0;
};

// Pickups taken, by kind.
struct PickupCounts {
  int speed = 0;
  int shield = 0;
  int life = 0;
  int Total() const { return speed + shield + life; }
};

// The longest time a running character spent without getting anywhere:
// within one unit of the spot where the stretch began, neither catching nor
// being caught. A character running freely leaves such a circle in a fifth
// of a second at its normal speed.
struct StuckRecord {
  double seconds = 0.0;
  int seat = -1;
  double x = 0.0;  // where it stood
  double y = 0.0;
  double t = 0.0;  // when the stretch began, from the ready press
};

struct MatchReport {
  uint64_t seed = 0;
  std::string arena;
  std::string mode;
  int players = 0;
  int seats = 0;
  bool teams = false;
  std::string endReason;  // "clock", "lives", "onlyBots", or "limit"
  double durationSeconds = 0.0;
  std::vector<int> scores;
  std::vector<int> teamScores;
  std::vector<int> lives;
  std::vector<CatchRecord> catches;
  std::vector<DeathRecord> deaths;
  std::vector<std::pair<int, int>> ranking;  // playerID, rank
  PickupCounts pickups;
  int portalUses = 0;
  StuckRecord longestStuck;
  // Characters lost through a wall: outside every room of the arena for half
  // a second or more while not caught for good (a fast fall may carry a
  // character a step into a wall before it is pushed back). Each counted once.
  int escapes = 0;
  uint64_t frames = 0;
  uint64_t physicsSteps = 0;
  double wallSeconds = 0.0;
};

// The level's initial spawn is over: every seat is on the field and the
// match controller has frozen time for the ready control.
bool InitialSpawnFinished(engine::Runtime& runtime);
// Presses the level's ready control, as a player would; false without one.
bool PressReady(engine::Runtime& runtime);

// Plays one local match without a window, as fast as the machine allows, with
// the game's own level scene. Error text in `error` when the setup is bad.
std::optional<MatchReport> PlayHeadlessMatch(const MatchSetup& setup, std::string* error = nullptr);

// One JSON object on one line.
std::string ToJsonLine(const MatchReport& report);

}  // namespace game::content
