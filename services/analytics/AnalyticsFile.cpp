/*
 * Turns analytics events into single lines of JSON and back. Writing maps each value to the JSON
 * type that reading uses to pick the variant's type again, so the two conversions must change
 * together. The parser rejects a line as a whole if a field is missing or of the wrong type, and
 * the file reader counts such lines and carries on. Events carry their time as text, made here
 * from the system clock in UTC.
 */
#include "services/analytics/AnalyticsFile.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

namespace services {

namespace {

// The double that prints as the float's fewest digits, so 0.1f is written
// "0.1" and not "0.10000000149011612".
double ShortestDouble(float value) {
  char digits[32];
  const auto printed = std::to_chars(digits, digits + sizeof digits, value);
  double shortest = 0.0;
  // Reading the float's shortest text back as a double makes the JSON writer print those same
  // digits.
  std::from_chars(digits, printed.ptr, shortest);
  return shortest;
}

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<int>(&value)) return *i;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  const float f = std::get<float>(value);
  // JSON has no NaN or infinity, so both are written as null. FromJson reads null as NaN, which
  // means an infinity does not come back as one.
  if (!std::isfinite(f)) return nullptr;
  return ShortestDouble(f);
}

std::optional<AnalyticsValue> FromJson(const nlohmann::ordered_json& json) {
  if (json.is_string()) return AnalyticsValue{json.get<std::string>()};
  if (json.is_boolean()) return AnalyticsValue{json.get<bool>()};
  if (json.is_number_integer()) {
    // Unsigned values above the int range read through their double.
    if (json.is_number_unsigned() && json.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
      // For example, 3000000000 does not fit an int and becomes a float, with a float's precision.
      // Checking this before the signed read keeps huge unsigned values from wrapping to negative
      // ones.
      return AnalyticsValue{static_cast<float>(json.get<double>())};
    }
    const int64_t i = json.get<int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return AnalyticsValue{static_cast<int>(i)};
    return AnalyticsValue{static_cast<float>(i)};
  }
  if (json.is_number_float()) return AnalyticsValue{static_cast<float>(json.get<double>())};
  if (json.is_null()) return AnalyticsValue{std::numeric_limits<float>::quiet_NaN()};
  // Arrays and objects have no place in AnalyticsValue.
  return std::nullopt;
}

}  // namespace

std::string FormatAnalyticsLine(const AnalyticsRecord& record) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["time"] = record.time;
  line["install"] = record.install;
  line["event"] = record.event;
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  // A repeated key keeps its first position but takes the last value.
  for (const AnalyticsField& field : record.values) values[field.key] = ToJson(field.value);
  line["values"] = std::move(values);
  // A text that is not UTF-8 (a label's bytes) must not stop the line.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AnalyticsRecord> ParseAnalyticsLine(std::string_view text) {
  // With exceptions turned off, bad text yields a discarded value, which the next check catches.
  const nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object()) return std::nullopt;
  const auto time = line.find("time");
  const auto install = line.find("install");
  const auto event = line.find("event");
  const auto values = line.find("values");
  if (time == line.end() || !time->is_string() || install == line.end() || !install->is_string() || event == line.end() ||
      !event->is_string() || values == line.end() || !values->is_object()) {
    return std::nullopt;
  }
  AnalyticsRecord record{time->get<std::string>(), install->get<std::string>(), event->get<std::string>(), {}};
  for (const auto& [key, value] : values->items()) {
    std::optional<AnalyticsValue> read = FromJson(value);
    // One unreadable value rejects the whole event, so no record comes back with values left out.
    if (!read) return std::nullopt;
    record.values.push_back({key, std::move(*read)});
  }
  return record;
}

AnalyticsFileContents ReadAnalyticsFile(const std::filesystem::path& file) {
  AnalyticsFileContents contents;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  // A file that did not open fails the first read, which leaves the contents empty. A last line
  // without a newline is still read and judged like the others.
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (std::optional<AnalyticsRecord> record = ParseAnalyticsLine(line)) {
      contents.records.push_back(std::move(*record));
    } else {
      ++contents.skippedLines;
    }
  }
  return contents;
}

std::string AnalyticsTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the second: 1700000000789 milliseconds gives 789.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[80];
  // tm counts years from 1900 and months from 0, so March 2025 is held as 125 and 2.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return stamp;
}

}  // namespace services
