// What the game's services cost the frame they run in: one analytics event
// appended to its file (and formatted), and one frame with the house ad card
// on the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Runtime.h"
#include "services/ads/HouseAds.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/JsonLinesAnalytics.h"

namespace {

// mkdtemp creates the directory and writes its unique name over the six X characters in place, so
// pattern is both the template and the path returned.
std::filesystem::path TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gravitag-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::filesystem::temp_directory_path();
  return pattern;
}

void AnalyticsEvent(benchmark::State& state) {
  const std::filesystem::path folder = TempFolder();
  {
    // The inner block ends the runtime, and with it the service handed over below, before
    // remove_all deletes the folder the service was given.
    engine::Runtime runtime;
    runtime.log().SetEchoToStderr(false);
    services::AnalyticsSettings settings;
    settings.file = folder / "analytics.jsonl";
    runtime.AddService(std::make_unique<services::JsonLinesAnalytics>(runtime, settings));
    // Built once outside the timed loop, so an iteration pays for sending the event but not for
    // building its values.
    const services::AnalyticsValues values{{"LevelName", std::string("Level_hall")},
                                           {"GameDuration", 61},
                                           {"PlayerCount", 4},
                                           {"BotsAllowed", true},
                                           {"BotCount", 10}};
    for (auto _ : state) services::SendCustomEvent(runtime, "GameEnded", values);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(AnalyticsEvent);

void FrameWithAdCard(benchmark::State& state) {
  engine::Runtime runtime;
  services::HouseAdSettings settings;
  settings.loadSeconds = 0.0f;
  // At 1/60 s a frame, 1e6 s lasts about 60 million frames, far longer than the loop is expected
  // to run.
  settings.videoSeconds = 1e6f;
  auto owned = std::make_unique<services::HouseAds>(runtime, settings, 1);
  // Taken before the move below, which leaves owned null; the object itself stays where it is.
  services::HouseAds& ads = *owned;
  runtime.AddService(std::move(owned));
  ads.IsReady("rewardedVideo");
  runtime.Step(0.02f);
  ads.Show("rewardedVideo", nullptr);
  for (auto _ : state) runtime.Step(1.0f / 60.0f);
  // Read after the last timed frame: 0 means the card was no longer open then, so the timing is
  // not purely that of a frame with a card.
  state.counters["card"] = ads.OpenCard() ? 1 : 0;
}
BENCHMARK(FrameWithAdCard);

}  // namespace

BENCHMARK_MAIN();
