#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/menu/CountdownOrLivesToggle.h"

namespace engine {
class Runtime;
}

namespace game::content {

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
  std::string arena = "hall";
  uint64_t seed = 1;
  bool idleHumans = false;      // human seats never press
  float frameSeconds = 0.02f;   // one physics step a frame
  float maxGameSeconds = 900.0f;  // a match still running then is stopped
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
