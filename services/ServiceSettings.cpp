/*
 * Reads the services' settings from JSON, starting from a struct of defaults and overwriting just
 * the fields whose values pass their checks. LoadServiceSettings gets the text from disk,
 * ParseServiceSettings checks the top level, and ReadSection matches one section's keys against a
 * table of Key readers bound to the fields. Problems become error lines in the log, and the caller
 * still gets a usable struct. No state outlives a call.
 */
#include "services/ServiceSettings.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace services {

namespace {

// A settings file is a few hundred bytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// Holds references to the caller's origin and log, so it may live no longer than the parse that
// made it.
struct Context {
  const std::string& origin;
  engine::Log& log;
  // A fillRate of 2 logs: "ads.fillRate" is outside 0 to 1; its default stays.
  void Refuse(const std::string& section, const std::string& key, const std::string& why) const {
    log.Error("service settings: " + origin + ": \"" + section + "." + key + "\" " + why + "; its default stays");
  }
};

// One key of a section: reads the JSON value into its field, or says why not.
struct Key {
  const char* name;
  std::function<std::string(const nlohmann::json&)> read;  // empty on success
};

// The reader keeps a reference to the field, as do the ones made by the functions below, so a Key
// must not outlive the settings struct it writes to. The limits are copied.
Key Number(const char* name, float& field, float min, float max) {
  return {name, [&field, min, max](const nlohmann::json& v) -> std::string {
            if (!v.is_number()) return "is not a number";
            // The range is checked as a double, before narrowing, so 1e300 is refused instead of
            // overflowing the float. The field is written only after the checks, which is what
            // keeps the default on a refusal.
            const double d = v.get<double>();
            if (!std::isfinite(d) || d < min || d > max) {
              std::ostringstream range;
              range << "is outside " << min << " to " << max;
              return range.str();
            }
            field = static_cast<float>(d);
            return {};
          }};
}

// Takes whatever string it is given; the form of a URL or an address is not checked here.
Key Text(const char* name, std::string& field) {
  return {name, [&field](const nlohmann::json& v) -> std::string {
            if (!v.is_string()) return "is not a string";
            field = v.get<std::string>();
            return {};
          }};
}

// The text becomes the path as it stands: a relative path stays relative, and nothing checks that
// the file exists.
Key Path(const char* name, std::filesystem::path& field) {
  return {name, [&field](const nlohmann::json& v) -> std::string {
            if (!v.is_string()) return "is not a string";
            field = v.get<std::string>();
            return {};
          }};
}

// Only JSON's own true and false count; 0, 1 and "true" are refused.
Key Flag(const char* name, bool& field) {
  return {name, [&field](const nlohmann::json& v) -> std::string {
            if (!v.is_boolean()) return "is not true or false";
            field = v.get<bool>();
            return {};
          }};
}

Key Result(const char* name, HouseAdResult& field) {
  return {name, [&field](const nlohmann::json& v) -> std::string {
            // The match is exact and case-sensitive, so "Player" is refused. A new HouseAdResult
            // needs a row here and its name in the message below.
            static const std::pair<const char*, HouseAdResult> kNames[] = {{"player", HouseAdResult::Player},
                                                                          {"finished", HouseAdResult::Finished},
                                                                          {"skipped", HouseAdResult::Skipped},
                                                                          {"failed", HouseAdResult::Failed}};
            if (v.is_string()) {
              for (const auto& [text, value] : kNames) {
                if (v.get<std::string>() == text) {
                  field = value;
                  return {};
                }
              }
            }
            // A value that is not a string gets the same answer as an unknown word.
            return "is not one of \"player\", \"finished\", \"skipped\", \"failed\"";
          }};
}

// Applies one section of the document to the fields behind the keys. An absent section is normal
// and passes without a log line.
void ReadSection(const nlohmann::json& document, const std::string& section, const std::vector<Key>& keys, const Context& context) {
  const auto found = document.find(section);
  if (found == document.end()) return;
  if (!found->is_object()) {
    context.log.Error("service settings: " + context.origin + ": \"" + section + "\" is not an object; its defaults stay");
    return;
  }
  // The loop runs over the keys in the file, not over the table, so that a misspelt key is
  // reported. A key the file leaves out is never visited and its field keeps the default.
  for (const auto& [name, value] : found->items()) {
    const Key* key = nullptr;
    for (const Key& k : keys) {
      if (name == k.name) key = &k;
    }
    if (!key) {
      context.Refuse(section, name, "is not a setting of the game");
      continue;
    }
    const std::string why = key->read(value);
    if (!why.empty()) context.Refuse(section, name, why);
  }
}

}  // namespace

std::filesystem::path DefaultServiceSettingsPath() { return engine::DefaultConfigDirectory() / "services.json"; }

ServiceSettings ParseServiceSettings(const std::string& text, const std::string& origin, engine::Log& log) {
  ServiceSettings settings;
  // The false turns exceptions off: bad JSON comes back as a discarded value, which the next test
  // catches. Valid JSON of another shape, such as [] or 42, is refused there too.
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    log.Error("service settings: " + origin + " is not a JSON object; the defaults stay");
    return settings;
  }
  const Context context{origin, log};
  // These names are repeated in the ReadSection calls below. A section added there alone would be
  // read and still be reported as unknown.
  static const char* const kSections[] = {"ads", "analytics", "remoteSettings", "desktop"};
  for (const auto& [name, value] : document.items()) {
    bool known = false;
    for (const char* section : kSections) known = known || name == section;
    if (!known) log.Error("service settings: " + origin + ": \"" + name + "\" is not a section of the game; it is left out");
  }
  HouseAdSettings& ads = settings.ads;
  // The readers point into the local settings struct, and the list lives until the call returns,
  // so no reference is left dangling.
  ReadSection(document, "ads",
              {Number("fillRate", ads.fillRate, 0.0f, 1.0f), Number("loadSeconds", ads.loadSeconds, 0.0f, 3600.0f),
               Number("retrySeconds", ads.retrySeconds, 0.1f, 3600.0f),
               Number("videoSeconds", ads.videoSeconds, 1.0f, 600.0f),
               Number("skipAfterSeconds", ads.skipAfterSeconds, 0.0f, 600.0f), Result("result", ads.result)},
              context);
  AnalyticsSettings& analytics = settings.analytics;
  ReadSection(document, "analytics",
              {Flag("enabled", analytics.enabled), Path("file", analytics.file), Text("endpoint", analytics.endpoint),
               Number("postTimeoutSeconds", analytics.postTimeoutSeconds, 0.1f, 120.0f)},
              context);
  RemoteSettingsSource& remote = settings.remoteSettings;
  ReadSection(document, "remoteSettings",
              {Text("source", remote.source), Number("refreshSeconds", remote.refreshSeconds, 0.0f, 86400.0f),
               Number("timeoutSeconds", remote.timeoutSeconds, 0.1f, 120.0f)},
              context);
  DesktopSettings& desktop = settings.desktop;
  ReadSection(document, "desktop",
              {Text("urlHandler", desktop.urlHandler), Text("supportMail", desktop.supportMail),
               Text("storePagePrefix", desktop.storePagePrefix), Text("applicationId", desktop.applicationId),
               Text("newsPage", desktop.newsPage)},
              context);
  return settings;
}

ServiceSettings LoadServiceSettings(const std::filesystem::path& file, engine::Log& log) {
  std::error_code ec;
  // exists() returns false both for a missing file and for a failed lookup, but sets ec only for
  // the failure. Just the missing file returns quietly; a failed lookup goes on to file_size,
  // which reports it.
  if (!std::filesystem::exists(file, ec) && !ec) return {};
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (ec) {
    log.Error("service settings: cannot read " + file.string() + " (" + ec.message() + "); the defaults stay");
    return {};
  }
  // Tested before anything is read, so a huge file never gets into memory. Exactly 1048576 bytes
  // still pass.
  if (bytes > kMaxFileBytes) {
    log.Error("service settings: " + file.string() + " is " + std::to_string(bytes) +
              " bytes, too big for a settings file; the defaults stay");
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // This catches a file that would not open. An empty file sets the fail bit on text, not on in,
  // so it goes on to the parser and is reported as not being a JSON object.
  if (!in) {
    log.Error("service settings: cannot read " + file.string() + "; the defaults stay");
    return {};
  }
  return ParseServiceSettings(text.str(), file.string(), log);
}

}  // namespace services
