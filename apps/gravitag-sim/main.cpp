// gravitag-sim: plays local matches headless, as fast as the machine allows,
// and prints one JSON line per match.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "apps/common/WholeNumber.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"

int main(int argc, char** argv) {
  using game::content::MatchSetup;
  MatchSetup setup;
  std::string bots = "on";
  std::string mode = "countdown";
  std::string teams = "off";
  std::string shields = "on";
  std::string crystals = "on";
  int matches = 1;
  const auto onOff = CLI::IsMember({"on", "off"});

  CLI::App app{"Plays local Gravitag matches without a window and prints one JSON object per match.\n"
               "The same options and seed give the same output, except the wallSeconds figure."};
  app.add_option("--players", setup.players, "Human seats, 1 to 10")->check(CLI::Range(1, 10));
  app.add_option("--bots", bots, "Bots take the empty seats: on or off (a lone human always has bots)")->check(onOff);
  app.add_option("--fill", setup.fill, "Smallest number of seats when bots are on, 1 to 10")->check(CLI::Range(1, 10));
  app.add_option("--mode", mode, "countdown (most points when the clock runs out) or lives (last seat or team standing)")
      ->check(CLI::IsMember({"countdown", "lives"}));
  app.add_option("--time", setup.timeSeconds, "Match length in seconds, countdown mode")->check(CLI::Range(1.0f, 3600.0f));
  app.add_option("--lives", setup.lives, "Lives per seat, lives mode")->check(CLI::Range(1, 99));
  app.add_option("--teams", teams, "Even and odd seats form two teams: on or off")->check(onOff);
  app.add_option("--shields", shields, "Shield pickups may appear: on or off")->check(onOff);
  app.add_option("--crystals", crystals, "The optional speed crystals may appear: on or off")->check(onOff);
  app.add_option("--arena", setup.arena, "Arena to play in")->check(CLI::IsMember(game::content::ArenaNames()));
  app.add_option("--seed", setup.seed, "Seed of the random source, 0 or more; match k of a run uses seed + k")
      ->check(apps::kWholeNumber);
  app.add_option("--matches", matches, "Number of matches to play, 1 to 100000")->check(CLI::Range(1, 100000));
  app.add_flag("--idle-humans", setup.idleHumans,
               "Human seats never press (by default each human seat presses at random intervals, drawn like a bot's)");
  CLI11_PARSE(app, argc, argv);

  setup.bots = bots == "on";
  setup.mode = mode == "lives" ? game::PlayModeSelection::Lives : game::PlayModeSelection::Countdown;
  setup.teams = teams == "on";
  setup.shields = shields == "on";
  setup.crystals = crystals == "on";

  const uint64_t firstSeed = setup.seed;
  for (int k = 0; k < matches; ++k) {
    setup.seed = firstSeed + static_cast<uint64_t>(k);
    std::string error;
    auto report = game::content::PlayHeadlessMatch(setup, &error);
    if (!report) {
      std::cerr << "gravitag-sim: " << error << "\n";
      return 1;
    }
    std::cout << game::content::ToJsonLine(*report) << "\n";
  }
  return 0;
}
