#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/analytics/Analytics.h"

namespace services {

// One event as the analytics file keeps it, one JSON object per line:
//   {"time":"2025-03-01T12:34:56.789Z","install":"3f9c...","event":"GameEnded",
//    "values":{"LevelName":"Level_hall","GameDuration":61,...}}
// Values keep their order and their types (strings, integers, true/false,
// numbers with a fraction for floats).
struct AnalyticsRecord {
  std::string time;     // UTC, to the millisecond
  std::string install;  // the random id of this installation
  std::string event;
  AnalyticsValues values;
};

// The line, without its newline.
std::string FormatAnalyticsLine(const AnalyticsRecord& record);
// nullopt for a line that is not a whole event (a torn or foreign line).
std::optional<AnalyticsRecord> ParseAnalyticsLine(std::string_view line);

struct AnalyticsFileContents {
  std::vector<AnalyticsRecord> records;
  // Lines that are not events, a torn last line included.
  size_t skippedLines = 0;
};

// Every whole event of the file, in order; a missing file reads as empty.
AnalyticsFileContents ReadAnalyticsFile(const std::filesystem::path& file);

// The time of an event as the file writes it.
std::string AnalyticsTimeNow();

}  // namespace services
