/*
 * Drops lines below the minimum level, then hands the rest to the sink alone if there is one,
 * unstamped; otherwise they go to stderr.
 */
#include "server/Logger.h"

#include <cstdio>
#include <ctime>

namespace server {

Logger::Logger(LogLevel minimumLevel, std::function<void(LogLevel, std::string_view)> lineSink)
    : minimum(minimumLevel), sink(std::move(lineSink)) {}

void Logger::Write(LogLevel level, std::string_view line) const {
  if (!Enabled(level)) return;
  if (sink) {
    sink(level, line);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // The precision bounds the print, since a string_view need not end in a null.
  std::fprintf(stderr, "%s [%s] %.*s\n", stamp, ToString(level), static_cast<int>(line.size()),
               line.data());
}

}  // namespace server
