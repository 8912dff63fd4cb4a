/*
 * Plays a whole local match without a window and turns what happened into a report. A fresh engine
 * runtime loads the arena's level scene, the settings registry is filled in, and frames are
 * stepped until the initial spawn is over. The ready control is then pressed, which marks time
 * zero for the report. From there the loop presses the human seats' buttons at random moments,
 * steps one frame and calls a local observer, which compares the game's state with the frame
 * before to find catches, pickups, portal uses, escapes, stuck stretches and deaths. A separate
 * function writes the finished report as one line of JSON.
 */
#include "game/content/HeadlessMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Polygon.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Content.h"
#include "game/match/ArenaInfo.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"
#include "game/match/SpeedBonus.h"
#include "game/match/StatisticsManager.h"

namespace game::content {

namespace {

// Human seats press like bots flip: a first press 3 to 8 s in, then every 1 to 6 s.
constexpr float kFirstPressMinSeconds = 3.0f;
constexpr float kFirstPressMaxSeconds = 8.0f;
constexpr float kNextPressMinSeconds = 1.0f;
constexpr float kNextPressMaxSeconds = 6.0f;
constexpr float kSpawnTimeoutSeconds = 10.0f;
// A running character that stays within this distance of where it was is
// counted as stuck.
constexpr float kStuckRadiusUnits = 1.0f;
// Outside every room this long, a character is lost rather than bouncing off
// a wall.
constexpr double kEscapeSeconds = 0.5;

// Rounds to three decimals, so 1.23456 becomes 1.235. Map positions go through it as well as
// times.
double Round3(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

void Press(engine::Entity& entity) {
  if (auto* button = entity.GetComponent<engine::Button>()) button->Press();
}

}  // namespace

// The test for more than zero players matters: with a total of 0, an empty field would satisfy the
// character count and the spawn would seem finished at once.
bool InitialSpawnFinished(engine::Runtime& runtime) {
  const DeathManager* match = DeathManager::instance.get();
  return match && match->initialSpawnFinished && match->totalPlayers > 0 &&
         static_cast<int>(runtime.FindAll<PlayerMovement>().size()) >= match->totalPlayers;
}

bool PressReady(engine::Runtime& runtime) {
  ReadyButton* ready = runtime.FindFirst<ReadyButton>();
  if (!ready) return false;
  Press(ready->entity());
  return true;
}

std::optional<MatchReport> PlayHeadlessMatch(const MatchSetup& setup, std::string* error) {
  const auto wallStart = std::chrono::steady_clock::now();
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  // Seeded before `prepare` and the scene load, so that random draws made while the level is built
  // already come from the chosen seed. The human presses below draw from this same generator, so
  // adding or removing a draw shifts the ones after it.
  runtime.random().Seed(setup.seed);
  if (setup.prepare) setup.prepare(runtime);
  std::shared_ptr<ArenaCatalog> arenas = setup.arenas;
  std::vector<std::string> loadErrors;
  // `loadErrors` is filled only here. With a catalog passed in by the caller it stays empty, and
  // an unknown arena is then reported in a single line.
  if (!arenas) arenas = LoadArenaCatalog(loadErrors);
  RegisterLevels(runtime, arenas);
  const std::string scene = LevelSceneName(setup.arena);
  if (!runtime.HasScene(scene)) {
    if (error) {
      *error = "unknown arena \"" + setup.arena + "\"";
      for (const std::string& line : loadErrors) *error += "\n" + line;
    }
    return std::nullopt;
  }
  runtime.LoadSceneNow(scene);

  // What the menu would have chosen, before the level's first frame reads it.
  PlayerCountManager* settings = PlayerCountManager::instance.get();
  // These instances are created by the level scene, so they can be fetched only after the load.
  DeathManager* match = DeathManager::instance.get();
  StatisticsManager* stats = StatisticsManager::Instance.get();
  if (!settings || !match || !stats) {
    if (error) *error = "the level scene is missing its match controller or registries";
    return std::nullopt;
  }
  settings->playerCount = setup.players;
  settings->botEnabled = setup.bots;
  settings->minPlayersBotFillCount = setup.fill;
  settings->selectedPlayMode = setup.mode;
  settings->timeForGame = setup.timeSeconds;
  settings->playerLives = setup.lives;
  settings->isTeamGame = setup.teams;
  settings->allowShields = setup.shields;
  settings->allCrystals = setup.crystals;

  const float dt = setup.frameSeconds;
  engine::Ref<DeathManager> matchRef = match;
  // The wait is counted in game time, not on the wall clock: at 0.02 s a frame, 10 s is about 500
  // frames. `frameSeconds` must be above zero, or the limit is never reached.
  for (double waited = 0.0; !InitialSpawnFinished(runtime); waited += dt) {
    if (waited >= kSpawnTimeoutSeconds) {
      if (error) *error = "the initial spawn did not finish";
      return std::nullopt;
    }
    runtime.Step(dt);
    if (setup.afterFrame) setup.afterFrame(runtime);
  }
  PressReady(runtime);
  // Zero point for the report's times. It is taken after the ready press and before the next step,
  // so the spawn phase counts neither towards the duration nor towards `maxGameSeconds`.
  const double startSeconds = runtime.time().GameTime();

  const int seats = match->totalPlayers;
  // Human seats are numbered from 0 to `humans` - 1 and bots follow. The clamp keeps the count
  // within the real seats: 12 players on 10 seats gives 10.
  const int humans = std::clamp(settings->playerCount, 0, seats);
  std::vector<double> nextPressSeconds(static_cast<size_t>(humans));
  for (double& at : nextPressSeconds) {
    at = startSeconds + runtime.random().Range(kFirstPressMinSeconds, kFirstPressMaxSeconds);
  }
  // Indexed by seat. A seat without a matching button keeps an empty reference, which the press
  // loop skips.
  std::vector<engine::Ref<PlayerControlButton>> buttons(static_cast<size_t>(humans));
  for (PlayerControlButton* button : runtime.FindAll<PlayerControlButton>()) {
    if (button->controlID >= 0 && button->controlID < humans) buttons[static_cast<size_t>(button->controlID)] = button;
  }

  MatchReport report;
  report.seed = setup.seed;
  report.arena = setup.arena;
  report.mode = setup.mode == PlayModeSelection::Lives ? "lives" : "countdown";
  report.players = humans;
  report.seats = seats;
  report.teams = setup.teams;

  // Life flags of the characters already counted; kept alive here so a new
  // character can never be mistaken for an old one.
  std::vector<std::shared_ptr<engine::LifeFlag>> recordedDeaths;
  // Read position in the statistics list. It relies on new entries being appended at the end, so
  // each catch is reported once.
  size_t catchesSeen = 0;
  std::vector<engine::Entity*> tagged;
  struct Tracked {
    engine::Ref<PlayerMovement> character;
    bool couldTeleport = true;
    engine::Vec2 anchor;      // where its current stretch began
    double anchorSeconds = 0.0;
    double outsideSince = -1.0;  // game time it left every room, or -1
    bool escaped = false;
  };
  std::vector<std::vector<engine::Vec2>> rooms;
  if (const ArenaInfo* info = runtime.FindFirst<ArenaInfo>()) rooms = info->rooms;
  auto insideSomeRoom = [&](engine::Vec2 p) {
    // An arena without room outlines counts as inside everywhere, so no escapes are reported for
    // it.
    return rooms.empty() || std::any_of(rooms.begin(), rooms.end(), [&](const auto& room) {
             return engine::PointInPolygon(p, room);
           });
  };
  std::vector<Tracked> characters;
  struct Watched {
    engine::Ref<SpeedBonus> bonus;
    float lastReady = 1.0f;
  };
  std::vector<Watched> pickups;
  // Starting from the current readiness keeps a pickup that is still recharging from being counted
  // as taken on the first frame.
  for (SpeedBonus* bonus : runtime.FindAll<SpeedBonus>()) pickups.push_back({bonus, bonus->bonusReadyT});
  double endSeconds = -1.0;
  // Must run once after each step, since it works by comparing with the values stored on the
  // previous frame.
  auto observe = [&] {
    const double now = runtime.time().GameTime() - startSeconds;
    StatisticsManager* s = StatisticsManager::Instance.get();
    if (s) {
      for (; catchesSeen < s->statisticsList.size(); ++catchesSeen) {
        const StatisticsEntry& entry = s->statisticsList[catchesSeen];
        // A human victim is worth 3 points and a bot 1. With two humans, victim 1 gives 3 and
        // victim 2 gives 1.
        const int points = entry.victimID >= humans ? 1 : 3;
        report.catches.push_back({entry.killerID, entry.victimID, points, Round3(now)});
      }
    }
    // A taken pickup drops to readiness 0 and grows from there.
    for (Watched& w : pickups) {
      const SpeedBonus* bonus = w.bonus.get();
      if (!bonus) continue;
      // Only a fall counts: 0.40 to 0.42 is recharging, 0.42 to 0 is one pickup taken.
      if (bonus->bonusReadyT < w.lastReady) {
        switch (bonus->myBonusType) {
          case SpeedBonus::BonusType::Speed:
            ++report.pickups.speed;
            break;
          case SpeedBonus::BonusType::Shield:
            ++report.pickups.shield;
            break;
          case SpeedBonus::BonusType::Life:
            ++report.pickups.life;
            break;
        }
      }
      w.lastReady = bonus->bonusReadyT;
    }
    // The list of characters is looked up again only when characters come
    // or go; those already known keep what was measured of them.
    runtime.FindWithTag("Player", tagged);
    bool stale = tagged.size() != characters.size();
    // The size alone is not enough: if one character goes and another comes in the same frame, the
    // count is unchanged but a reference has become empty.
    for (const Tracked& t : characters) stale = stale || !t.character;
    if (stale) {
      // Hides the outer `now`, which is a time, until the end of this block.
      std::vector<Tracked> now;
      for (engine::Entity* e : tagged) {
        PlayerMovement* character = e->GetComponent<PlayerMovement>();
        if (!character) continue;
        auto known = std::find_if(characters.begin(), characters.end(),
                                  [&](const Tracked& t) { return t.character.get() == character; });
        now.push_back(known != characters.end()
                          ? *known
                          : Tracked{character, character->canBeTeleported, character->transform().Position().xy(),
                                    runtime.time().GameTime(), -1.0, false});
      }
      characters = std::move(now);
    }
    const bool running = endSeconds < 0.0;
    for (Tracked& t : characters) {
      const PlayerMovement* character = t.character.get();
      if (!character) continue;
      // Counts the change from true to false, so a character that stays unable to teleport for
      // many frames adds one use.
      if (t.couldTeleport && !character->canBeTeleported) ++report.portalUses;
      t.couldTeleport = character->canBeTeleported;
      const engine::Vec2 at = character->transform().Position().xy();
      // Being dead or back inside a room restarts the timer, so the half second outside has to be
      // unbroken.
      if (character->isDead || insideSomeRoom(at)) {
        t.outsideSince = -1.0;
      } else if (t.outsideSince < 0.0) {
        t.outsideSince = runtime.time().GameTime();
      } else if (!t.escaped && runtime.time().GameTime() - t.outsideSince >= kEscapeSeconds) {
        t.escaped = true;
        ++report.escapes;
      }
      const bool onTheRun = running && character->canMove && character->isFree && !character->isDead &&
                            !character->isHittingSomeone;
      // The distance is measured from the anchor, not from the last frame, so a character that
      // keeps moving but circles within one unit still counts as stuck.
      if (!onTheRun || engine::Distance(at, t.anchor) > kStuckRadiusUnits) {
        t.anchor = at;
        t.anchorSeconds = runtime.time().GameTime();
      } else {
        const double stuck = runtime.time().GameTime() - t.anchorSeconds;
        if (stuck > report.longestStuck.seconds) {
          // A stretch that goes on keeps overwriting its own record as it grows. The position is
          // the present one, while the last value is when the stretch began.
          report.longestStuck = {Round3(stuck), character->playerID, Round3(at.x), Round3(at.y),
                                 Round3(t.anchorSeconds - startSeconds)};
        }
      }
      // Caught for good: dead with its speed taken away (the end of the
      // match marks every character dead but leaves the speed alone).
      if (!character->isDead || character->currentSpeed != 0.0f) continue;
      const auto& life = character->Life();
      if (std::find(recordedDeaths.begin(), recordedDeaths.end(), life) == recordedDeaths.end()) {
        recordedDeaths.push_back(life);
        report.deaths.push_back({character->playerID, Round3(now)});
      }
    }
  };

  while (true) {
    const double now = runtime.time().GameTime();
    if (!matchRef) break;
    // The end is noted before either limit is tested. From then on `maxGameSeconds` no longer
    // applies and only the extra time after the end does: an end at 60 s with 1.5 s extra stops at
    // about 61.5 s.
    if (endSeconds < 0.0 && matchRef->gameHasEnded) endSeconds = now;
    // Catches still running at the end may complete meanwhile.
    if (endSeconds >= 0.0 && now - endSeconds >= setup.afterEndSeconds) break;
    if (endSeconds < 0.0 && now - startSeconds >= setup.maxGameSeconds) break;
    if (!setup.idleHumans && endSeconds < 0.0) {
      for (int seat = 0; seat < humans; ++seat) {
        if (now < nextPressSeconds[static_cast<size_t>(seat)]) continue;
        if (PlayerControlButton* button = buttons[static_cast<size_t>(seat)].get()) Press(button->entity());
        // The next time is drawn even when the seat has no button, so a missing button does not by
        // itself change the number of draws.
        nextPressSeconds[static_cast<size_t>(seat)] = now + runtime.random().Range(kNextPressMinSeconds, kNextPressMaxSeconds);
      }
    }
    runtime.Step(dt);
    if (setup.afterFrame) setup.afterFrame(runtime);
    // Comes after `afterFrame`, so changes made by that callback are part of what is observed.
    observe();
  }

  if (!matchRef) {
    if (error) *error = "the match controller went away";
    return std::nullopt;
  }
  // No end was seen, so the loop stopped at `maxGameSeconds`. The current time stands in as the
  // end to give a valid duration.
  if (endSeconds < 0.0) {
    report.endReason = "limit";
    endSeconds = runtime.time().GameTime();
  } else if (matchRef->isTimedGame) {
    report.endReason = "clock";
  } else if (matchRef->OnlyBotsLeft()) {
    report.endReason = "onlyBots";
  } else {
    report.endReason = "lives";
  }
  report.durationSeconds = Round3(endSeconds - startSeconds);
  // Read after the extra time, so catches completed after the end can be included, and their times
  // may exceed `durationSeconds`.
  report.scores = stats->playerScores;
  report.teamScores = stats->teamScores;
  report.lives = matchRef->livesLeft;
  for (const StatisticsPlayerIDAndRank& row : stats->CreatePlayerRankList()) report.ranking.emplace_back(row.playerID, row.playerRank);
  report.frames = runtime.time().FrameCount();
  report.physicsSteps = runtime.time().PhysicsStepCount();
  // Covers loading and the spawn wait too, because the clock was started before the runtime was
  // built.
  report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return report;
}

std::string ToJsonLine(const MatchReport& report) {
  // The ordered variant keeps keys in the order they are added here; the plain json type would
  // sort them by name.
  nlohmann::ordered_json j;
  j["seed"] = report.seed;
  j["arena"] = report.arena;
  j["mode"] = report.mode;
  j["players"] = report.players;
  j["seats"] = report.seats;
  j["teams"] = report.teams;
  j["endReason"] = report.endReason;
  j["durationSeconds"] = report.durationSeconds;
  j["scores"] = report.scores;
  j["teamScores"] = report.teamScores;
  j["lives"] = report.lives;
  // Set explicitly so that a match without catches gives an empty array rather than null. Deaths
  // and ranking do the same.
  j["catches"] = nlohmann::ordered_json::array();
  for (const CatchRecord& c : report.catches) {
    j["catches"].push_back({{"killer", c.killer}, {"victim", c.victim}, {"points", c.points}, {"t", c.t}});
  }
  j["deaths"] = nlohmann::ordered_json::array();
  for (const DeathRecord& d : report.deaths) j["deaths"].push_back({{"seat", d.seat}, {"t", d.t}});
  j["ranking"] = nlohmann::ordered_json::array();
  for (const auto& [id, rank] : report.ranking) j["ranking"].push_back({{"playerID", id}, {"rank", rank}});
  j["pickups"] = {{"speed", report.pickups.speed}, {"shield", report.pickups.shield}, {"life", report.pickups.life}};
  j["portalUses"] = report.portalUses;
  j["escapes"] = report.escapes;
  j["longestStuck"] = {{"seconds", report.longestStuck.seconds},
                       {"seat", report.longestStuck.seat},
                       {"x", report.longestStuck.x},
                       {"y", report.longestStuck.y},
                       {"t", report.longestStuck.t}};
  j["stats"] = {{"frames", report.frames},
                {"physicsSteps", report.physicsSteps},
                {"wallSeconds", std::round(report.wallSeconds * 1e4) / 1e4}};
  // Without an indent argument `dump` writes no line breaks, and those inside strings are escaped,
  // which keeps the result on one line.
  return j.dump();
}

}  // namespace game::content
