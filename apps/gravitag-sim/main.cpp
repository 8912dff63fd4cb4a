// gravitag-sim: plays local matches headless, as fast as the machine allows,
// and prints one JSON line per match.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/common/WholeNumber.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"

namespace {

// What the matches of one arena add up to.
struct ArenaSummary {
  std::string arena;
  int matches = 0;
  // Sum of the reports' durations, and the divisor behind the per-minute rates.
  double seconds = 0.0;
  int catches = 0;
  int pickups = 0;
  int portalUses = 0;
  int escapes = 0;
  // A maximum over the matches, not a sum like the counters above.
  game::content::StuckRecord longestStuck;
  // Seed of the match that holds the record, kept so that the match can be played again with
  // --seed.
  uint64_t longestStuckSeed = 0;

  void Add(const game::content::MatchReport& r) {
    ++matches;
    seconds += r.durationSeconds;
    catches += static_cast<int>(r.catches.size());
    pickups += r.pickups.Total();
    portalUses += r.portalUses;
    escapes += r.escapes;
    // The strict comparison keeps the earliest match on a tie. Record and seed must change
    // together, or the summary would name the wrong match.
    if (r.longestStuck.seconds > longestStuck.seconds) {
      longestStuck = r.longestStuck;
      longestStuckSeed = r.seed;
    }
  }
  std::string ToJsonLine() const {
    const double minutes = seconds / 60.0;
    // Rounds to two decimals: 7 catches in 90 seconds are 7 / 1.5 = 4.666..., times 100 and
    // rounded 467, so 4.67. With no time played it gives 0.0 instead of dividing by zero.
    auto perMinute = [&](int count) { return minutes > 0.0 ? std::round(count / minutes * 100.0) / 100.0 : 0.0; };
    // The ordered variant prints keys in the order they are set here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json j;
    j["summary"] = arena;
    j["matches"] = matches;
    // Rounded for display only; the rates are worked out from the unrounded minutes.
    j["minutes"] = std::round(minutes * 1000.0) / 1000.0;
    j["catchesPerMinute"] = perMinute(catches);
    j["pickupsPerMinute"] = perMinute(pickups);
    j["portalUses"] = portalUses;
    j["portalUsesPerMinute"] = perMinute(portalUses);
    j["escapes"] = escapes;
    j["longestStuckSeconds"] = longestStuck.seconds;
    j["longestStuck"] = {{"seed", longestStuckSeed}, {"seat", longestStuck.seat}, {"x", longestStuck.x},
                         {"y", longestStuck.y}, {"t", longestStuck.t}};
    // dump() without an indent puts no line breaks in, which keeps the output at one object per
    // line.
    return j.dump();
  }
};

}  // namespace

int main(int argc, char** argv) {
  using game::content::MatchSetup;
  MatchSetup setup;
  // The switches are read as words and turned into setup's fields after parsing; these initial
  // values are therefore the defaults that count.
  std::string bots = "on";
  std::string mode = "countdown";
  std::string teams = "off";
  std::string shields = "on";
  std::string crystals = "on";
  int matches = 1;
  // Matches exactly, so "On" is refused, and the later comparisons need to test for one word only.
  const auto onOff = CLI::IsMember({"on", "off"});

  CLI::App app{"Plays local Gravitag matches without a window and prints one JSON object per match.\n"
               "The same options and seed give the same output, except the wallSeconds figure."};
  app.add_option("--players", setup.players, "Human seats, 0 to 10 (0: bots only)")->check(CLI::Range(0, 10));
  app.add_option("--bots", bots, "Bots take the empty seats: on or off (a lone human always has bots)")->check(onOff);
  app.add_option("--fill", setup.fill, "Smallest number of seats when bots are on, 1 to 10")->check(CLI::Range(1, 10));
  app.add_option("--mode", mode, "countdown (most points when the clock runs out) or lives (last seat or team standing)")
      ->check(CLI::IsMember({"countdown", "lives"}));
  app.add_option("--time", setup.timeSeconds, "Match length in seconds, countdown mode")->check(CLI::Range(1.0f, 3600.0f));
  app.add_option("--lives", setup.lives, "Lives per seat, lives mode")->check(CLI::Range(1, 99));
  app.add_option("--teams", teams, "Even and odd seats form two teams: on or off")->check(onOff);
  app.add_option("--shields", shields, "Shield pickups may appear: on or off")->check(onOff);
  app.add_option("--crystals", crystals, "The optional speed crystals may appear: on or off")->check(onOff);
  std::string arena = "hall";
  bool summary = false;
  app.add_option("--arena", arena,
                 "Arena to play in: a name from the arena folder, the path of an arena file, or all (each in turn)");
  app.add_option("--seed", setup.seed, "Seed of the random source, 0 or more; match k of a run uses seed + k")
      ->check(apps::kWholeNumber);
  app.add_option("--matches", matches, "Number of matches to play, 1 to 100000")->check(CLI::Range(1, 100000));
  app.add_flag("--summary", summary,
               "Print one line per arena with catches, pickups and portal uses per minute and the longest stuck "
               "time, instead of one line per match");
  app.add_flag("--idle-humans", setup.idleHumans,
               "Human seats never press (by default each human seat presses at random intervals, drawn like a bot's)");
  CLI11_PARSE(app, argc, argv);

  setup.bots = bots == "on";
  // Depends on two options together, so it cannot be a check on either one and waits until both
  // are known.
  if (setup.players == 0 && !setup.bots) {
    std::cerr << "gravitag-sim: --players 0 needs --bots on, or nobody plays\n";
    return 1;
  }
  // The parser let only two words through, so whatever is not "lives" is "countdown".
  setup.mode = mode == "lives" ? game::PlayModeSelection::Lives : game::PlayModeSelection::Countdown;
  setup.teams = teams == "on";
  setup.shields = shields == "on";
  setup.crystals = crystals == "on";

  std::vector<std::string> errors;
  // Problems are gathered in errors rather than ending the run; what decides is whether arenaNames
  // has an entry in the end.
  setup.arenas = game::content::LoadArenaCatalog(errors);
  std::vector<std::string> arenaNames;
  if (arena == "all") {
    arenaNames = setup.arenas->Names();
  } else if (game::content::LooksLikeArenaPath(arena)) {
    std::string name;
    // The matches look arenas up by name, so the name that AddFile reports is used from here on,
    // not the path.
    if (setup.arenas->AddFile(arena, errors, &name)) arenaNames.push_back(name);
  } else if (setup.arenas->Find(arena)) {
    arenaNames.push_back(arena);
  } else {
    errors.push_back("no arena is called \"" + arena + "\"; there are: " + [&] {
      std::string list;
      // Puts the comma before every name but the first, so two names A and B give "A, B".
      for (const std::string& n : setup.arenas->Names()) list += (list.empty() ? "" : ", ") + n;
      return list.empty() ? std::string("none") : list;
    }());
  }
  // Broken files are told about; the others still play.
  for (const std::string& line : errors) std::cerr << "gravitag-sim: " << line << "\n";
  if (arenaNames.empty()) {
    std::cerr << "gravitag-sim: no usable arena to play in\n";
    return 1;
  }

  // Kept apart because the loop overwrites setup.seed for each match.
  const uint64_t firstSeed = setup.seed;
  for (const std::string& name : arenaNames) {
    setup.arena = name;
    // Fresh for each arena, so no totals carry over to the next.
    ArenaSummary totals;
    totals.arena = name;
    for (int k = 0; k < matches; ++k) {
      // Counts from the first seed again in each arena: --seed 5 --matches 3 plays 5, 6 and 7 in
      // all of them, which makes arenas comparable.
      setup.seed = firstSeed + static_cast<uint64_t>(k);
      std::string error;
      // An empty report ends the whole run with 1, not just this match. Lines already written
      // stay, but the summary of the arena in progress is not printed.
      auto report = game::content::PlayHeadlessMatch(setup, &error);
      if (!report) {
        std::cerr << "gravitag-sim: " << error << "\n";
        return 1;
      }
      if (summary) {
        totals.Add(*report);
      } else {
        std::cout << game::content::ToJsonLine(*report) << "\n";
      }
    }
    if (summary) std::cout << totals.ToJsonLine() << "\n";
  }
  return 0;
}
