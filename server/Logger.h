#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "server/ServerSettings.h"

namespace server {

// The service's log: lines at or above a level go to the settings' sink, or
// to standard error with a wall-clock stamp when there is none.
class Logger {
 public:
  Logger(LogLevel minimumLevel, std::function<void(LogLevel, std::string_view)> lineSink);

  bool Enabled(LogLevel level) const { return level >= minimum && level != LogLevel::Off; }
  void Write(LogLevel level, std::string_view line) const;

 private:
  LogLevel minimum = LogLevel::Info;
  std::function<void(LogLevel, std::string_view)> sink;
};

}  // namespace server
