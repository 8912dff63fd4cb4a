#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/RuntimeService.h"
#include "services/ServiceSettings.h"
#include "services/system/SystemServices.h"

namespace engine {
class Log;
}

namespace services {

// The desktop's side of the system services. A URL goes to the handler
// program (xdg-open by default, found on PATH) as its one argument, started
// with posix_spawn: no shell ever reads the URL, so quotes, ";" or "$(...)"
// in it reach the handler as they are. The handler runs on its own; the
// service reaps it at the start of a later frame and logs an error line if
// it failed.
class DesktopSystem final : public SystemServices, public engine::RuntimeService {
 public:
  // `log` is borrowed and must outlive this service.
  DesktopSystem(engine::Log& log, DesktopSettings settings);
  ~DesktopSystem() override;

  void BeginFrame(engine::Runtime& runtime) override;

  // Refuses (false, error line) an empty URL, one that does not start with
  // a scheme ("https:", "mailto:"), one with control characters, or one the
  // handler would read as an option.
  bool OpenUrl(std::string_view url) override;
  std::string ApplicationIdentifier() const override { return settings_.applicationId; }
  Platform CurrentPlatform() const override { return RunningPlatform(); }
  std::string SupportMailAddress() const override { return settings_.supportMail; }
  std::string StorePagePrefix() const override { return settings_.storePagePrefix; }
  std::string NewsPage() const override { return settings_.newsPage; }

  // Handlers started and not yet reaped.
  size_t RunningHandlers() const { return running_.size(); }
  // Waits for every handler to end, at most `seconds` of real time (tests).
  void WaitForHandlers(double seconds);

 private:
  // Collects the handlers that have ended, without waiting for the others.
  void Reap();

  engine::Log& log_;  // borrowed
  DesktopSettings settings_;
  struct Handler {
    pid_t pid = -1;
    std::string url;
  };
  std::vector<Handler> running_;
};

}  // namespace services
