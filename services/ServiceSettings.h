#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Log;
}

namespace services {

// What the game's own ad card does once it is shown.
enum class HouseAdResult {
  Player,    // the player watches, skips or closes it
  Finished,  // it plays to the end and closes itself: finished
  Skipped,   // it closes itself as soon as skipping is allowed: skipped
  Failed,    // it never shows: failed
};

struct HouseAdSettings {
  // Share of loads that bring an ad, 0 to 1 (0: never ready).
  float fillRate = 1.0f;
  // Real seconds from a load request to a ready ad, typically 2.
  float loadSeconds = 2.0f;
  // Real seconds before a load that brought nothing is tried again.
  float retrySeconds = 10.0f;
  // Length of the card's countdown in real seconds, typically 10.
  float videoSeconds = 10.0f;
  // Real seconds after the card opens before it can be skipped.
  float skipAfterSeconds = 5.0f;
  HouseAdResult result = HouseAdResult::Player;
};

struct AnalyticsSettings {
  bool enabled = true;
  // Empty: analytics.jsonl in the user's data folder.
  std::filesystem::path file;
  // An "http://host[:port]/path" the same lines are posted to in the
  // background; empty posts nothing.
  std::string endpoint;
  // One post, from connecting to the last byte of the answer.
  float postTimeoutSeconds = 5.0f;
};

struct RemoteSettingsSource {
  // A JSON file or an "http://" URL holding one JSON object; empty: none,
  // and every remote value keeps its default.
  std::string source;
  // Read again this often, in real seconds; 0 reads once at start.
  float refreshSeconds = 0.0f;
  float timeoutSeconds = 5.0f;
};

struct DesktopSettings {
  // The program that opens URLs, found on PATH; it gets the URL as its one
  // argument.
  std::string urlHandler = "xdg-open";
  std::string supportMail = "support@brambleroot.example";
  // The store's details page; the application identifier is appended.
  std::string storePagePrefix = "https://play.google.com/store/apps/details?id=";
  std::string applicationId = "com.brambleroot.gravitag";
  // The game's news on the web, behind the news panel's "Read more".
  std::string newsPage = "https://brambleroot.example/gravitag/news";
};

struct ServiceSettings {
  HouseAdSettings ads;
  AnalyticsSettings analytics;
  RemoteSettingsSource remoteSettings;
  DesktopSettings desktop;
};

// DefaultConfigDirectory() / "services.json".
std::filesystem::path DefaultServiceSettingsPath();

// Reads the settings from a JSON file of sections ("ads", "analytics",
// "remoteSettings", "desktop") whose keys are the field names above. A
// missing file gives the defaults quietly; a file that cannot be read or
// parsed gives them with one error line; a key of the wrong type or out of
// range, or one the game does not know, gets an error line of its own and
// the other keys still count.
ServiceSettings LoadServiceSettings(const std::filesystem::path& file, engine::Log& log);
// The same from the JSON text itself; `origin` names it in error lines.
ServiceSettings ParseServiceSettings(const std::string& text, const std::string& origin, engine::Log& log);

}  // namespace services
