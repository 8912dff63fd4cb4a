/*
 * Reads server settings from JSON or TOML text and writes them over an existing ServerSettings.
 * Both formats are reduced to key and SettingValue pairs, which Apply() matches to fields, so a
 * new setting needs one entry there and works in either format. The first error ends the run, and
 * keys applied before it keep their new values. Types and number formats are checked here, while
 * limits such as the largest room capacity are left to Validate(), which the caller has to run
 * afterwards.
 */
#include "server/SettingsFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>
#include <toml.hpp>

namespace server {

namespace {

using SettingValue = std::variant<std::int64_t, double, std::string, bool>;

// Lets a whole number stand where a fraction is allowed, so 10 and 10.0 mean the same. Strings and
// booleans give nullopt.
std::optional<double> AsNumber(const SettingValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return std::nullopt;
}

// Stores a whole number in an unsigned field of any width and leaves the field alone on error. A
// floating value is refused even when it is whole, such as 10.0.
template <typename T>
std::optional<std::string> SetCount(const std::string& key, const SettingValue& value, T& out) {
  const auto* i = std::get_if<std::int64_t>(&value);
  // The sign is tested before the cast, because -1 would become the largest 64-bit number and fit
  // a 64-bit field. For a 32-bit field, 4294967295 passes and 4294967296 is refused.
  if (i == nullptr || *i < 0 ||
      static_cast<std::uint64_t>(*i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
    return key + ": expected a whole number from 0 to " +
           std::to_string(static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
  }
  out = static_cast<T>(*i);
  return std::nullopt;
}

// Serves rates and bursts as well as times. Negative numbers pass here and are caught by
// Validate().
std::optional<std::string> SetSeconds(const std::string& key, const SettingValue& value,
                                      double& out) {
  const auto number = AsNumber(value);
  if (!number || !std::isfinite(*number)) return key + ": expected a number";
  out = *number;
  return std::nullopt;
}

// Keys are matched exactly, including case. Returns nullopt once the value is stored, else a
// message that names the key.
std::optional<std::string> Apply(const std::string& key, const SettingValue& value,
                                 ServerSettings& s) {
  if (key == "listen") {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return key + ": expected \"HOST:PORT\"";
    if (auto error = ParseListenAddress(*text, s.listenHost, s.listenPort)) return key + ": " + *error;
    return std::nullopt;
  }
  if (key == "log_level") {
    const auto* text = std::get_if<std::string>(&value);
    // A value that is not a string takes the same path as an unknown level name, so both get one
    // error.
    const auto level = text != nullptr ? ParseLogLevel(*text) : std::nullopt;
    if (!level) return key + ": expected debug, info, warn, error or off";
    s.logLevel = *level;
    return std::nullopt;
  }
  if (key == "redis" || key == "public_address") {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return key + ": expected \"HOST:PORT\"";
    // The address is parsed just to check its form, and the whole text is kept. A port of 0
    // therefore stays visible in it, to be replaced by the bound port.
    if (key == "public_address") {
      std::string host;
      std::uint16_t port = 0;
      if (auto error = ParseListenAddress(*text, host, port)) return key + ": " + *error;
      s.publicAddress = *text;
      return std::nullopt;
    }
    if (auto error = ParseListenAddress(*text, s.redisHost, s.redisPort)) return key + ": " + *error;
    return std::nullopt;
  }
  if (key == "node_expiry") return SetSeconds(key, value, s.nodeExpirySeconds);
  if (key == "heartbeat_interval") return SetSeconds(key, value, s.heartbeatIntervalSeconds);
  if (key == "ticket_expiry") return SetSeconds(key, value, s.ticketExpirySeconds);
  if (key == "directory_error_interval") return SetSeconds(key, value, s.directoryErrorIntervalSeconds);
  if (key == "max_player_ttl") return SetSeconds(key, value, s.maxPlayerTtlSeconds);
  if (key == "refusal_interval") return SetSeconds(key, value, s.refusalIntervalSeconds);
  if (key == "max_clients") return SetCount(key, value, s.maxClients);
  if (key == "max_rooms") return SetCount(key, value, s.maxRooms);
  if (key == "default_room_capacity") return SetCount(key, value, s.defaultRoomCapacity);
  if (key == "max_room_capacity") return SetCount(key, value, s.maxRoomCapacity);
  if (key == "client_timeout") return SetSeconds(key, value, s.clientTimeoutSeconds);
  if (key == "max_message_bytes") return SetCount(key, value, s.maxMessageBytes);
  if (key == "max_messages_per_second") return SetSeconds(key, value, s.maxMessagesPerSecond);
  if (key == "message_burst") return SetSeconds(key, value, s.messageBurst);
  if (key == "max_bytes_per_second") return SetSeconds(key, value, s.maxBytesPerSecond);
  if (key == "byte_burst") return SetSeconds(key, value, s.byteBurst);
  if (key == "max_buffered_messages") return SetCount(key, value, s.maxBufferedMessages);
  if (key == "max_buffered_bytes") return SetCount(key, value, s.maxBufferedBytes);
  if (key == "max_views_per_room") return SetCount(key, value, s.maxViewsPerRoom);
  if (key == "max_procedure_names") return SetCount(key, value, s.maxProcedureNames);
  if (key == "poll_interval") return SetSeconds(key, value, s.pollIntervalSeconds);
  if (key == "stats_interval") return SetSeconds(key, value, s.statsIntervalSeconds);
  if (key == "drop_log_interval") return SetSeconds(key, value, s.dropLogIntervalSeconds);
  // An unknown key is an error, so a misspelt setting does not silently leave the default in
  // force.
  return "unknown setting \"" + key + "\"";
}

std::optional<std::string> ApplyJson(std::string_view text, ServerSettings& settings) {
  // With exceptions off, a syntax error yields a discarded value instead of a throw, which the
  // next test turns into a message. Empty text ends there too.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return "not valid JSON";
  if (!document.is_object()) return "the JSON document must be an object";
  for (const auto& [key, item] : document.items()) {
    SettingValue value;
    // Must come before is_number(), which is true for integers as well: an integer stored as a
    // double would be refused by SetCount().
    if (item.is_number_integer()) {
      value = item.get<std::int64_t>();
    } else if (item.is_number()) {
      value = item.get<double>();
    } else if (item.is_string()) {
      value = item.get<std::string>();
    } else if (item.is_boolean()) {
      value = item.get<bool>();
    } else {
      return key + ": unsupported value type";
    }
    if (auto error = Apply(key, value, settings)) return error;
  }
  return std::nullopt;
}

// The TOML twin of ApplyJson(). The parser reports syntax errors by throwing, so they are caught
// and returned as text; "settings" is the source name it shows in them.
std::optional<std::string> ApplyToml(std::string_view text, ServerSettings& settings) {
  toml::value document;
  try {
    std::istringstream stream{std::string(text)};
    document = toml::parse(stream, "settings");
  } catch (const std::exception& e) {
    return std::string("not valid TOML: ") + e.what();
  }
  if (!document.is_table()) return "the TOML document must be a table";
  for (const auto& [key, item] : document.as_table()) {
    SettingValue value;
    if (item.is_integer()) {
      value = static_cast<std::int64_t>(item.as_integer());
    } else if (item.is_floating()) {
      value = static_cast<double>(item.as_floating());
    } else if (item.is_string()) {
      value = item.as_string().str;
    } else if (item.is_boolean()) {
      value = item.as_boolean();
    } else {
      // Arrays, nested tables and dates end here, which keeps the file one flat table.
      return key + ": unsupported value type";
    }
    if (auto error = Apply(key, value, settings)) return error;
  }
  return std::nullopt;
}

}  // namespace

// Writes host and port only after both parts have passed, so a failed call leaves the caller's
// values as they were.
std::optional<std::string> ParseListenAddress(std::string_view text, std::string& host,
                                              std::uint16_t& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    return "expected HOST:PORT, got \"" + std::string(text) + "\"";
  }
  const std::string_view portText = text.substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
  // from_chars stops at the first character that is no digit, so the end test refuses "77x". 65536
  // converts without error and needs the range test.
  if (ec != std::errc() || end != portText.data() + portText.size() || value > 65535) {
    return "port must be 0..65535, got \"" + std::string(portText) + "\"";
  }
  host = std::string(text.substr(0, colon));
  port = static_cast<std::uint16_t>(value);
  return std::nullopt;
}

std::optional<std::string> ParseSettings(std::string_view text, bool json, ServerSettings& settings) {
  return json ? ApplyJson(text, settings) : ApplyToml(text, settings);
}

std::optional<std::string> LoadSettingsFile(const std::string& path, ServerSettings& settings) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot read " + path;
  std::ostringstream content;
  content << file.rdbuf();
  // The length test keeps size() - 5 from wrapping on a short path. The match is case-sensitive,
  // so "a.JSON" is read as TOML.
  const bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
  if (auto error = ParseSettings(content.str(), json, settings)) return path + ": " + *error;
  return std::nullopt;
}

}  // namespace server
